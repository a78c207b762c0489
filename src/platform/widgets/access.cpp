// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What screen readers are told beyond what Qt's own accessibility interfaces say of a widget.
#include "platform/widgets/access.h"

#include "platform/process/errors.h"

#include <QAccessibleWidget>
#include <QFile>
#include <QHash>
#include <QPointer>

namespace pex::access
{

namespace
{

QHash<QString, QString> loadTitles()
{
    QHash<QString, QString> titles;
    QFile f(QStringLiteral(":/names/pictures.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return titles;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const int tab = int(line.indexOf('\t'));
        if (tab <= 0)
            continue;
        titles.insert(QString::fromLatin1(line.left(tab)).toUpper(),
                      QString::fromUtf8(line.mid(tab + 1)).trimmed());
    }
    return titles;
}

struct Rule {
    QPointer<QObject> owner;
    std::function<std::optional<Spoken>(QWidget *)> give;
};

struct Registry {
    QHash<const QObject *, Spoken> single;
    QList<Rule> rules;
};

Registry &registry()
{
    static Registry r;
    return r;
}

// The interface of a described widget: Qt's widget interface, with the description's parts put over.
class SpokenWidget : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    SpokenWidget(QWidget *w, Spoken spoken) : QAccessibleWidget(w, spoken.role), spoken(std::move(spoken)) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && spoken.name)
            return spoken.name();
        if (t == QAccessible::Description && spoken.description)
            return spoken.description();
        if (t == QAccessible::Value && spoken.value) {
            const std::optional<int> v = spoken.value();
            return v ? QString::number(*v) : QString();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (spoken.focused) {
            s.focusable = true;
            s.focused = spoken.focused();
        }
        if (spoken.checked) {
            s.checkable = true;
            s.checked = spoken.checked();
        }
        return s;
    }

    QAccessibleInterface *focusChild() const override
    {
        if (spoken.focusChild) {
            QWidget *child = spoken.focusChild();
            return child ? QAccessible::queryAccessibleInterface(child) : nullptr;
        }
        return QAccessibleWidget::focusChild();
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface && spoken.value)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (spoken.press && !names.contains(pressAction()))
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &action) override
    {
        if (action == pressAction() && spoken.press) {
            spoken.press();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    // A value to be read, not set.
    QVariant currentValue() const override
    {
        const std::optional<int> v = spoken.value ? spoken.value() : std::nullopt;
        return v ? QVariant(*v) : QVariant();
    }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return QVariant(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    Spoken spoken;
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    if (!w)
        return nullptr;
    const Registry &r = registry();
    const auto found = r.single.constFind(object);
    if (found != r.single.constEnd())
        return new SpokenWidget(w, *found);
    for (const Rule &rule : r.rules)
        if (rule.owner)
            if (std::optional<Spoken> spoken = rule.give(w))
                return new SpokenWidget(w, std::move(*spoken));
    return nullptr;
}

void installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

QString pictureTitle(const QString &resourceName)
{
    static const QHash<QString, QString> titles = loadTitles();
    return titles.value(resourceName.toUpper());
}

void describe(QWidget *w, Spoken spoken)
{
    installFactory();
    const bool known = registry().single.contains(w);
    registry().single.insert(w, std::move(spoken));
    if (!known)
        QObject::connect(w, &QObject::destroyed, guarded([w] { registry().single.remove(w); }));
    if (QAccessible::isActive())
        if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(w))
            if (!dynamic_cast<SpokenWidget *>(made) || known)
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void describeAll(QObject *owner, std::function<std::optional<Spoken>(QWidget *)> rule)
{
    installFactory();
    QList<Rule> &rules = registry().rules;
    rules.removeIf([](const Rule &r) { return !r.owner; });
    rules.append({ owner, std::move(rule) });
}

void describeRadioButton(QAbstractButton *button)
{
    const QPointer<QAbstractButton> b = button;
    describe(button, { .role = QAccessible::RadioButton,
                       .name = [b] { return b ? b->text().remove(QLatin1Char('&')) : QString(); },
                       .press =
                           [b] {
                               if (b)
                                   b->click();
                           },
                       .checked = [b] { return b && b->isChecked(); } });
}

void send(QAccessibleEvent &ev)
{
    QAccessible::updateAccessibility(&ev);
}

void focusMoved(QWidget *w)
{
    if (!QAccessible::isActive() || !w)
        return;
    QAccessibleEvent ev(w, QAccessible::Focus);
    send(ev);
}

void nameChanged(QWidget *w)
{
    if (!QAccessible::isActive() || !w)
        return;
    QAccessibleEvent ev(w, QAccessible::NameChanged);
    send(ev);
}

void valueChanged(QWidget *w)
{
    if (!QAccessible::isActive() || !w)
        return;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    if (iface && iface->valueInterface()) {
        QAccessibleValueChangeEvent ev(w, iface->valueInterface()->currentValue());
        send(ev);
    }
}

Announcer::Announcer(QWidget *parent) : QWidget(parent)
{
    describe(this, Spoken{ .role = QAccessible::Notification, .name = [this] {
                              return text_.isEmpty() ? QStringLiteral("Сообщения игры") : text_;
                          } });
    setObjectName(QStringLiteral("Announcer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
    lower();
}

void Announcer::say(const QString &text)
{
    text_ = text;
    if (!QAccessible::isActive())
        return;
    // A notification that appears is read out at once (AT-SPI); an alert is what other systems read.
    QAccessibleEvent name(this, QAccessible::NameChanged);
    send(name);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    send(shown);
    QAccessibleEvent alert(this, QAccessible::Alert);
    send(alert);
}

void Announcer::appear(const QString &text)
{
    if (!isHidden()) {
        say(text);
        return;
    }
    text_ = text;
    // Qt sends the notification's appearance itself, with the text as its name.
    show();
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent alert(this, QAccessible::Alert);
    send(alert);
}

} // namespace pex::access
