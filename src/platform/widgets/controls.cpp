// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Controls with the event rules the game's handlers rely on.
#include "platform/widgets/controls.h"

#include "platform/media/resources.h"
#include "platform/widgets/access.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace pex
{

namespace colors
{
QColor clBtnFace()
{
    return QApplication::palette().color(QPalette::Button);
}
QColor clInfoBk()
{
    return QApplication::palette().color(QPalette::ToolTipBase);
}
QColor clWindowText()
{
    return QApplication::palette().color(QPalette::WindowText);
}
} // namespace colors

QFont pixelFont(const QString &family, int pixelHeight, bool bold)
{
    QFont f(family);
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

namespace
{
// A click is a left-button release inside the control. The mouse events stop at the control, so a
// click never reaches the one underneath (a tile's click is not the board's, a name's not the panel's).
bool releasedInside(QWidget *w, QMouseEvent *e)
{
    e->accept();
    return e->button() == Qt::LeftButton && w->rect().contains(e->position().toPoint());
}

// Where an arrow key moves the selection of a group of items: -1 back, +1 on, 0 not an arrow.
int arrowStep(const QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        return -1;
    case Qt::Key_Down:
    case Qt::Key_Right:
        return +1;
    default:
        return 0;
    }
}

// Focus that a key brought, or the program on a key's behalf: the focus box shows. Focus from the
// mouse, or from the window coming to the front, shows none until a key is pressed.
bool byKeyboard(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
}

} // namespace

// ---------------------------------------------------------------------------------------------
Label::Label(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAutoFillBackground(false);
    setMargin(0);
    setIndent(0);
}

void Label::setCaption(const QString &text)
{
    const bool changed = text != this->text();
    setText(text);
    if (autoSize)
        adjustSize();
    if (changed)
        Q_EMIT captionChanged();
}

void Label::setAutoSize(bool on)
{
    autoSize = on;
    if (on)
        adjustSize();
}

void Label::setFixedBox(int left, int top, int width, int height)
{
    autoSize = false;
    setGeometry(left, top, width, height);
}

void Label::setColor(const QColor &background)
{
    const bool changed = background != color_;
    color_ = background;
    setAutoFillBackground(true);
    applyPalette();
    if (changed)
        Q_EMIT colorChanged();
}

void Label::setTransparent()
{
    color_ = QColor();
    setAutoFillBackground(false);
    applyPalette();
}

void Label::setFontColor(const QColor &c)
{
    fontColor_ = c;
    applyPalette();
}

void Label::applyPalette()
{
    QPalette pal = palette();
    if (color_.isValid())
        pal.setColor(QPalette::Window, color_);
    if (fontColor_.isValid()) {
        pal.setColor(QPalette::WindowText, fontColor_);
        pal.setColor(QPalette::Disabled, QPalette::WindowText, fontColor_);
    }
    setPalette(pal);
}

void Label::mousePressEvent(QMouseEvent *e)
{
    e->accept();
}

void Label::mouseReleaseEvent(QMouseEvent *e)
{
    if (releasedInside(this, e))
        Q_EMIT Click();
}

// ---------------------------------------------------------------------------------------------
Image::Image(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void Image::setPicture(const QImage &img)
{
    picture_ = img;
    resourceName.clear();
    if (autoSize && !img.isNull())
        resize(img.size());
    update();
}

void Image::loadBitmap(const QString &name)
{
    const QImage img = res::bitmap(name);
    pictureName = name;
    setPicture(img);
    resourceName = name;
}

void Image::paintEvent(QPaintEvent *)
{
    if (picture_.isNull())
        return;
    QPainter p(this);
    // The stored picture sets the logical size and place whatever is drawn into them.
    const QSize size = picture_.size();
    QPoint at(0, 0);
    if (center)
        at = QPoint((width() - size.width()) / 2, (height() - size.height()) / 2);
    const qreal ratio = res::deviceRatio(p);
    QImage twin;
    if (!resourceName.isEmpty() && res::wantsDoubleSize(ratio))
        twin = res::doubleSize(QStringLiteral("bitmap"), resourceName);
    const QImage &shown = twin.isNull() ? picture_ : twin;
    p.setRenderHint(QPainter::SmoothPixmapTransform, res::needsSmoothing(ratio, shown.devicePixelRatio()));
    p.drawImage(QRect(at, size), shown);
}

void Image::mousePressEvent(QMouseEvent *e)
{
    e->accept();
}

void Image::mouseReleaseEvent(QMouseEvent *e)
{
    if (releasedInside(this, e))
        Q_EMIT Click();
}

// ---------------------------------------------------------------------------------------------
Panel::Panel(QWidget *parent) : QFrame(parent)
{
    setAutoFillBackground(true);
}

void Panel::setColor(const QColor &c)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, c);
    setPalette(pal);
}

void Panel::paintEvent(QPaintEvent *)
{
    // A raised bevel one pixel wide: light on the top and left edges, dark on the bottom and right.
    QPainter p(this);
    const QPalette pal = QApplication::palette();
    const int r = width() - 1, b = height() - 1;
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(0, 0, r, 0);
    p.drawLine(0, 0, 0, b);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(r, 0, r, b);
    p.drawLine(0, b, r, b);
}

void Panel::mousePressEvent(QMouseEvent *e)
{
    e->accept();
}

void Panel::mouseReleaseEvent(QMouseEvent *e)
{
    if (releasedInside(this, e))
        Q_EMIT Click();
}

// ---------------------------------------------------------------------------------------------
SpeedButton::SpeedButton(QWidget *parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(16, 16));
    setCursor(Qt::ArrowCursor);
    connect(this, &QToolButton::clicked, this, [this] { Q_EMIT Click(); });
}

void SpeedButton::setGlyph(const QPixmap &pm)
{
    setIcon(QIcon(pm));
}

void SpeedButton::setHint(const QString &hint)
{
    hint_ = hint;
    updateDescription();
}

void SpeedButton::setDescription(const QString &text)
{
    description_ = text;
    updateDescription();
}

void SpeedButton::setShortcutText(const QString &keys)
{
    keys_ = keys;
    updateDescription();
}

void SpeedButton::updateDescription()
{
    setToolTip(hint_);
    const QString what = !description_.isEmpty() ? description_ : !hint_.isEmpty() ? hint_ : text();
    setAccessibleDescription(keys_.isEmpty() ? description_ : QStringLiteral("%1 (%2)").arg(what, keys_));
}

void SpeedButton::paintEvent(QPaintEvent *e)
{
    QToolButton::paintEvent(e);
    if (!hasFocus() || !focusShown)
        return;
    // A dotted frame inside the edge, drawn here rather than left to the style, which shows focus
    // frames on some buttons only, or only once the keyboard has been used.
    QPainter p(this);
    QPen pen(palette().color(QPalette::ButtonText), 1, Qt::DotLine);
    p.setPen(pen);
    p.drawRect(rect().adjusted(3, 3, -4, -4));
}

void SpeedButton::focusInEvent(QFocusEvent *e)
{
    focusShown = byKeyboard(e->reason());
    QToolButton::focusInEvent(e);
}

void SpeedButton::mousePressEvent(QMouseEvent *e)
{
    if (focusShown && hasFocus()) {
        focusShown = false;
        update();
    }
    QToolButton::mousePressEvent(e);
}

void SpeedButton::keyPressEvent(QKeyEvent *e)
{
    if (!focusShown) {
        focusShown = true;
        update();
    }
    // Space presses the button through QAbstractButton (down on press, click on release).
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        if (!e->isAutoRepeat())
            click();
        e->accept();
        return;
    }
    QToolButton::keyPressEvent(e);
}

void SpeedButton::mouseReleaseEvent(QMouseEvent *e)
{
    // The click, if this release makes one, is sent from inside the base class's handler.
    mouseClickTime_ = e->timestamp();
    const QPointer<SpeedButton> self = this;
    QToolButton::mouseReleaseEvent(e);
    if (self)
        mouseClickTime_.reset();
}

// ---------------------------------------------------------------------------------------------
namespace
{

// The radio button as the style draws it, but with the classic focus box: a dotted frame round
// the caption in the window's text colour, where the focus is to be shown.
void paintRadio(QRadioButton *button, QStyleOptionButton opt, bool focusShown)
{
    const bool focused = focusShown && (opt.state & QStyle::State_HasFocus);
    opt.state &= ~QStyle::State_HasFocus;
    QStylePainter p(button);
    p.drawControl(QStyle::CE_RadioButton, opt);
    if (!focused)
        return;
    const QRect box = button->style()->subElementRect(QStyle::SE_RadioButtonFocusRect, &opt, button);
    p.setPen(QPen(button->palette().color(QPalette::WindowText), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box.adjusted(0, 0, -1, -1));
}

} // namespace

RadioGroupItem::RadioGroupItem(const QString &text, QWidget *parent) : QRadioButton(text, parent) {}

void RadioGroupItem::paintEvent(QPaintEvent *)
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    paintRadio(this, opt, focusShown);
}

void RadioGroupItem::focusInEvent(QFocusEvent *e)
{
    focusShown = byKeyboard(e->reason());
    QRadioButton::focusInEvent(e);
}

void RadioGroupItem::mousePressEvent(QMouseEvent *e)
{
    focusShown = false;
    QRadioButton::mousePressEvent(e);
}

void RadioGroupItem::keyPressEvent(QKeyEvent *e)
{
    if (!focusShown) {
        focusShown = true;
        update();
    }
    QRadioButton::keyPressEvent(e);
}

RadioGroup::RadioGroup(QWidget *parent) : QGroupBox(parent) {}

void RadioGroup::setItems(const QStringList &items)
{
    qDeleteAll(buttons_);
    buttons_.clear();
    index_ = -1;
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new RadioGroupItem(items[i], this);
        b->setObjectName(objectName() + QStringLiteral("_item%1").arg(i));
        // Exclusivity is kept by select(), so that code and user take the same road.
        b->setAutoExclusive(false);
        b->installEventFilter(this);
        access::describeRadioButton(b);
        connect(b, &QRadioButton::clicked, this, [this, i, b](bool) {
            // A click on the item already selected leaves it selected and fires nothing.
            b->setChecked(true);
            select(i, true);
        });
        buttons_.append(b);
    }
    updateTabStop();
    layoutItems();
}

void RadioGroup::setItemIndex(int index)
{
    index = qBound(-1, index, int(buttons_.size()) - 1);
    select(index, false);
}

void RadioGroup::select(int index, bool)
{
    if (index == index_)
        return;
    index_ = index;
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setChecked(i == index);
    updateTabStop();
    if (index >= 0)
        Q_EMIT Click();
}

void RadioGroup::updateTabStop()
{
    // Tab reaches the group at its selected item (the first one when none is selected); a click
    // still gives any item the focus.
    const int stop = index_ >= 0 ? index_ : 0;
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setFocusPolicy(i == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool RadioGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QGroupBox::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const int step = arrowStep(key);
    if (!step)
        return QGroupBox::eventFilter(watched, event);
    const int from = int(buttons_.indexOf(static_cast<QRadioButton *>(watched)));
    if (from < 0 || buttons_.isEmpty() || (key->modifiers() & ~Qt::KeypadModifier))
        return QGroupBox::eventFilter(watched, event);
    // Round the group, as the classic toolkit moves: past the last item to the first.
    const int to = (from + step + int(buttons_.size())) % int(buttons_.size());
    buttons_[to]->setFocus(Qt::OtherFocusReason);
    select(to, true);
    return true;
}

void RadioGroup::resizeEvent(QResizeEvent *e)
{
    QGroupBox::resizeEvent(e);
    layoutItems();
}

void RadioGroup::layoutItems()
{
    // Items share the room below the caption evenly, as the classic radio group lays them out.
    if (buttons_.isEmpty())
        return;
    const int top = fontMetrics().height() - 1;
    const int room = height() - top - 6;
    const int each = room / int(buttons_.size());
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setGeometry(8, top + i * each + (each - 17) / 2, width() - 12, 17);
}

// ---------------------------------------------------------------------------------------------
RadioButton::RadioButton(QWidget *parent) : QRadioButton(parent)
{
    access::describeRadioButton(this);
    setAutoExclusive(false);
    connect(this, &QAbstractButton::toggled, this, [this] { updateTabStops(); });
    updateTabStops();
    connect(this, &QRadioButton::clicked, this, [this](bool checked) {
        // A user's click always leaves the button checked; it fires only when it was not. The click
        // has already toggled the button, so unchecked now means it was checked before.
        if (!checked) {
            QRadioButton::setChecked(true);
            return;
        }
        QRadioButton::setChecked(false);
        setCheckedState(true);
    });
}

void RadioButton::setCheckedState(bool on)
{
    if (!on) {
        QRadioButton::setChecked(false);
        return;
    }
    if (isChecked())
        return;
    if (parentWidget()) {
        for (auto *sibling : parentWidget()->findChildren<RadioButton *>(Qt::FindDirectChildrenOnly))
            if (sibling != this)
                sibling->QRadioButton::setChecked(false);
    }
    QRadioButton::setChecked(true);
    Q_EMIT Click();
}

QList<RadioButton *> RadioButton::group() const
{
    QList<RadioButton *> all;
    if (parentWidget())
        all = parentWidget()->findChildren<RadioButton *>(Qt::FindDirectChildrenOnly);
    else
        all << const_cast<RadioButton *>(this);
    std::stable_sort(all.begin(), all.end(), [](const RadioButton *a, const RadioButton *b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    return all;
}

void RadioButton::updateTabStops()
{
    // One Tab stop for the buttons of one parent: the checked one, or the first when none is.
    const QList<RadioButton *> all = group();
    RadioButton *stop = all.isEmpty() ? nullptr : all.first();
    for (RadioButton *b : all)
        if (b->isChecked())
            stop = b;
    for (RadioButton *b : all)
        b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void RadioButton::paintEvent(QPaintEvent *)
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    paintRadio(this, opt, focusShown);
}

void RadioButton::focusInEvent(QFocusEvent *e)
{
    focusShown = byKeyboard(e->reason());
    QRadioButton::focusInEvent(e);
}

void RadioButton::mousePressEvent(QMouseEvent *e)
{
    focusShown = false;
    QRadioButton::mousePressEvent(e);
}

void RadioButton::keyPressEvent(QKeyEvent *e)
{
    if (!focusShown) {
        focusShown = true;
        update();
    }
    const int step = arrowStep(e);
    if (!step) {
        QRadioButton::keyPressEvent(e);
        return;
    }
    const QList<RadioButton *> all = group();
    const int from = int(all.indexOf(this));
    if (from < 0 || (e->modifiers() & ~Qt::KeypadModifier)) {
        QRadioButton::keyPressEvent(e);
        return;
    }
    e->accept();
    RadioButton *to = all[(from + step + int(all.size())) % int(all.size())];
    to->setFocus(Qt::OtherFocusReason);
    to->setCheckedState(true);
}

// ---------------------------------------------------------------------------------------------
Edit::Edit(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(32767);
    setAcceptDrops(false);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t == last_)
            return;
        last_ = t;
        Q_EMIT Change();
    });
}

void Edit::setTextByCode(const QString &text)
{
    // The same text again changes nothing, not even where the player is typing.
    if (text == this->text())
        return;
    setText(text);
    // Shown from its first letter, unless the player is in the box.
    if (!hasFocus())
        setCursorPosition(0);
}

int Edit::room() const
{
    return maxTyped - int(text().size()) + int(selectedText().size());
}

void Edit::insertTyped(QString s)
{
    const int n = room();
    if (n <= 0)
        return;
    if (s.size() > n)
        s.truncate(n);
    insert(s);
}

void Edit::keyPressEvent(QKeyEvent *e)
{
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        insertTyped(QApplication::clipboard()->text().split(QLatin1Char('\n')).value(0));
        e->accept();
        return;
    }
    const QString t = e->text();
    const bool printable =
        !t.isEmpty() && t.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (printable) {
        insertTyped(t);
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void Edit::inputMethodEvent(QInputMethodEvent *e)
{
    if (!e->commitString().isEmpty() && e->commitString().size() > room() + e->replacementLength()) {
        e->ignore();
        return;
    }
    QLineEdit::inputMethodEvent(e);
}

void Edit::contextMenuEvent(QContextMenuEvent *e)
{
    // The standard menu's Paste would bypass the typing limit; route it through insertTyped().
    QMenu *menu = createStandardContextMenu();
    for (QAction *a : menu->actions()) {
        if (a->shortcut() == QKeySequence(QKeySequence::Paste)) {
            disconnect(a, nullptr, nullptr, nullptr);
            connect(a, &QAction::triggered, this, [this] {
                insertTyped(QApplication::clipboard()->text().split(QLatin1Char('\n')).value(0));
            });
        }
    }
    menu->exec(e->globalPos());
    delete menu;
}

} // namespace pex
