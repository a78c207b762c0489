// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What screen readers are told beyond what Qt's own accessibility interfaces say of a widget.
#include "platform/widgets/access.h"

#include "platform/process/clock.h"
#include "platform/process/errors.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QPointer>

#include <algorithm>

namespace pex::access
{

namespace
{

// Keeps one process-wide registry of descriptions and turns them into accessibility interfaces.
// describe() stores a description for one widget and describeAll() a rule with an owner; both
// install a factory with Qt, which looks for the widget's own description first, then asks the
// rules in order, and wraps what it finds in a SpokenWidget. That interface calls the
// description's functions at the time of a query, so the answers follow the widget's present
// state. Beside this, an application-wide filter withholds screen reader keys from one window, and
// Announcer turns news into tiny widgets that are registered through describe() themselves.
QHash<QString, QString> loadTitles()
{
    QHash<QString, QString> titles;
    QFile f(QStringLiteral(":/names/pictures.txt"));
    // Without the table the result is empty, and pictureTitle() keeps that result for the life of
    // the process.
    if (!f.open(QIODevice::ReadOnly))
        return titles;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const int tab = int(line.indexOf('\t'));
        // Rejects a line without a tab (-1) and one with an empty name (0). A line of "A4", a tab
        // and a title has its tab at 2, so left(2) is the name and mid(3) the title.
        if (tab <= 0)
            continue;
        // Upper case here and in pictureTitle() makes the lookup ignore case. trimmed() also
        // removes the carriage return of a CRLF line; a name that occurs twice keeps its later
        // title.
        titles.insert(QString::fromLatin1(line.left(tab)).toUpper(),
                      QString::fromUtf8(line.mid(tab + 1)).trimmed());
    }
    return titles;
}

struct Rule {
    // Becomes null when the owner is destroyed, which switches the rule off without any
    // unregistering.
    QPointer<QObject> owner;
    std::function<std::optional<Spoken>(QWidget *)> give;
};

struct Registry {
    // Keyed by address, so an entry must go when its widget does: a later widget at the same
    // address would otherwise inherit the description.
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
    // The base class is initialised before the member, so given.role is read before given is moved
    // from.
    SpokenWidget(QWidget *w, Spoken given) : QAccessibleWidget(w, given.role), spoken(std::move(given)) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && spoken.name)
            return spoken.name();
        if (t == QAccessible::Description && spoken.description)
            return spoken.description();
        if (t == QAccessible::Value && spoken.value) {
            const std::optional<int> v = spoken.value();
            // A value function that has no number at present gives an empty text; Qt's own value
            // text is used only when there is no function.
            return v ? QString::number(*v) : QString();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (spoken.focused) {
            // Set whatever the widget's focus policy says, because a part of a control can stand
            // for the focus without holding Qt's. The function's answer replaces Qt's focused
            // state both ways.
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
            // Null from the function means that no part has the focus; it does not fall back to
            // Qt's answer.
            return child ? QAccessible::queryAccessibleInterface(child) : nullptr;
        }
        return QAccessibleWidget::focusChild();
    }

    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        // A function that returns an empty list still replaces Qt's relations, which is how a
        // widget is freed of them.
        if (!spoken.relations)
            return QAccessibleWidget::relations(match);
        QList<std::pair<QAccessibleInterface *, QAccessible::Relation>> out;
        for (const auto &[other, relation] : spoken.relations())
            if ((relation & match) && other)
                if (QAccessibleInterface *i = QAccessible::queryAccessibleInterface(other))
                    out.append({ i, relation });
        return out;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The value interface is offered only with a value function, so other widgets are not
        // taken for numeric ones. The cast matters: the caller gets a void pointer, which has to
        // point at the value base, not at the start of the object.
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
    // An invalid variant: no upper limit is known.
    QVariant maximumValue() const override { return QVariant(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    Spoken spoken;
};

// Called by Qt, which owns the interface returned; null leaves the object to Qt's other factories
// and its own defaults. The class name is ignored, since descriptions belong to objects and not to
// classes.
QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    if (!w)
        return nullptr;
    const Registry &r = registry();
    const auto found = r.single.constFind(object);
    if (found != r.single.constEnd())
        return new SpokenWidget(w, *found);
    // The first rule to give a description wins, and a rule whose owner has gone is skipped.
    for (const Rule &rule : r.rules)
        if (rule.owner)
            if (std::optional<Spoken> spoken = rule.give(w))
                return new SpokenWidget(w, std::move(*spoken));
    return nullptr;
}

// Drops the keys a screen reader takes for itself on their way to a window. Installed on the
// application after the window's key preview, it sees each key before that does.
class ScreenReaderKeys : public QObject
{
public:
    explicit ScreenReaderKeys(QWidget *window) : QObject(window), window_(window)
    {
        qApp->installEventFilter(this);
    }
    ~ScreenReaderKeys() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter gets the events of the whole application, so it picks out those for widgets
        // of its own window. isWidgetType() must come before the cast, as key events also pass
        // through objects that are not widgets. Returning true ends the event's journey.
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
            watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == window_)
            return isScreenReaderKey(*static_cast<QKeyEvent *>(event));
        return false;
    }

private:
    QWidget *window_;
};

void installFactory()
{
    // A static initialiser runs once, so repeated describe() calls do not install the factory
    // again.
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

bool isScreenReaderKey(const QKeyEvent &key)
{
    // With no screen reader about, Insert, Caps Lock and the keypad keep their usual work.
    if (!QAccessible::isActive())
        return false;
    const int k = key.key();
    if (k == Qt::Key_Insert || k == Qt::Key_CapsLock)
        return true;
    // With NumLock on, keypad 4 arrives as Key_4 and is let through; with it off it arrives as
    // Key_Left with the keypad modifier and is withheld.
    const bool typed = (k >= Qt::Key_0 && k <= Qt::Key_9) || k == Qt::Key_Period || k == Qt::Key_Comma;
    return (key.modifiers() & Qt::KeypadModifier) && !typed;
}

void keepScreenReaderKeys(QWidget *window)
{
    // Not leaked: the filter is a child of window and is deleted with it.
    new ScreenReaderKeys(window);
}

void describe(QWidget *w, Spoken spoken)
{
    installFactory();
    // Must be read before the insert, which would make it true. It keeps the destroyed connection
    // to one per widget, and tells below that an existing SpokenWidget holds a copy of the old
    // description and has to be dropped.
    const bool known = registry().single.contains(w);
    // Stored before the interface is queried below, so that one made by that very query already
    // comes from this description.
    registry().single.insert(w, std::move(spoken));
    if (!known)
        QObject::connect(w, &QObject::destroyed, guarded([w] { registry().single.remove(w); }));
    // Whether or not accessibility is on yet: an interface made while it was off (something asked
    // for it while the window was built) stays for the widget's life, and a screen reader that
    // comes later would be given Qt's own, the label's bare text, instead of this description.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(w))
        if (!dynamic_cast<SpokenWidget *>(made) || known)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void describeAll(QObject *owner, std::function<std::optional<Spoken>(QWidget *)> rule)
{
    installFactory();
    QList<Rule> &rules = registry().rules;
    // The factory only skips the rules of dead owners; they are removed here.
    rules.removeIf([](const Rule &r) { return !r.owner; });
    rules.append({ owner, std::move(rule) });
}

void describeRadioButton(QAbstractButton *button)
{
    // The functions may be called after the button has gone, so they hold a guarded pointer and
    // test it.
    const QPointer<QAbstractButton> b = button;
    describe(button,
             { .role = QAccessible::RadioButton,
               .name = [b] { return b ? b->text().remove(QLatin1Char('&')) : QString(); },
               // Its place among the radio buttons beside it, as "2 из 5".
               .description =
                   [b] {
                       if (!b || !b->parentWidget())
                           return QString();
                       QList<QAbstractButton *> all;
                       for (QAbstractButton *other :
                            b->parentWidget()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
                           if (other->inherits("QRadioButton"))
                               all << other;
                       // Reading order: by row, then by column. Buttons at (8,20), (100,20) and
                       // (8,40) count as 1, 2 and 3.
                       std::stable_sort(all.begin(), all.end(), [](const QWidget *x, const QWidget *y) {
                           return std::pair(x->y(), x->x()) < std::pair(y->y(), y->x());
                       });
                       return QStringLiteral("%1 из %2").arg(all.indexOf(b.data()) + 1).arg(all.size());
                   },
               .press =
                   [b] {
                       // click() and not setChecked(), so that the button's click handlers run as
                       // for the mouse.
                       if (b)
                           b->click();
                   },
               .checked = [b] { return b && b->isChecked(); },
               .relations = [] { return QList<std::pair<QWidget *, QAccessible::Relation>>(); } });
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
    // Null for a widget described without a value; nothing is sent then.
    if (iface && iface->valueInterface()) {
        // The event carries the value as read now, so call this after the change.
        QAccessibleValueChangeEvent ev(w, iface->valueInterface()->currentValue());
        send(ev);
    }
}

Announcer::Announcer(QWidget *window) : QObject(window), window_(window)
{
    setObjectName(QStringLiteral("Announcer"));
}

Announcer::~Announcer()
{
    // The messages are children of the window, not of the announcer, so they are deleted here. One
    // that has already gone is null, and deleting null does nothing.
    for (const Said &s : said)
        delete s.message.data();
}

void Announcer::say(const QString &text)
{
    const qint64 now = clock::now();
    // What has been replaced long enough ago goes: a screen reader has read it by then.
    said.removeIf([now](const Said &s) {
        // Keeps the current message and those replaced less than 30 seconds ago: one replaced at
        // 100000 goes with the first say() at 130000 or later. Nothing is removed between calls.
        if (s.message && (s.replacedAt < 0 || now - s.replacedAt < 30000))
            return false;
        delete s.message.data();
        return true;
    });
    if (!said.isEmpty() && said.last().message) {
        said.last().message->hide();
        said.last().replacedAt = now;
    }
    auto *message = new QWidget(window_);
    message->setObjectName(QStringLiteral("Message"));
    // Described before it is shown, so that the text is there when the notification appears. The
    // function holds its own copy of the text.
    describe(message, { .role = QAccessible::Notification, .name = [text] { return text; } });
    // This and the next line keep the message out of the way of clicks and of the Tab order.
    message->setAttribute(Qt::WA_TransparentForMouseEvents);
    message->setFocusPolicy(Qt::NoFocus);
    message->setGeometry(0, 0, 1, 1);
    message->lower();
    said.append({ message, -1 });
    // Shown, it is a notification that appears: read out at once (AT-SPI). An alert is what other
    // systems read.
    message->show();
    if (QAccessible::isActive()) {
        QAccessibleEvent alert(message, QAccessible::Alert);
        send(alert);
    }
}

} // namespace pex::access
