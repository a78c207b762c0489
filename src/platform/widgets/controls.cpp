// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Controls with the event rules the game's handlers rely on.
#include "platform/widgets/controls.h"

#include "platform/files/cp1251.h"
#include "platform/media/resources.h"
#include "platform/process/errors.h"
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
#include <cmath>
#include <utility>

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

namespace
{

// WCAG 2.1's relative luminance of the colour's 8-bit channels.
double luminance(const QColor &c)
{
    const QColor rgb = c.toRgb();
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) + 0.0722 * channel(rgb.blue());
}

// The colour of ink's hue and saturation at that HSL lightness, in 8-bit channels as it is drawn.
QColor atLightness(const QColor &ink, double lightness)
{
    const QColor hsl = ink.toHsl();
    const QColor c =
        QColor::fromHslF(std::max(hsl.hslHueF(), 0.0f), hsl.hslSaturationF(), float(lightness)).toRgb();
    return QColor(c.red(), c.green(), c.blue());
}

} // namespace

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool reads(const QColor &ink, const QColor &ground, double ratio)
{
    if (!ink.isValid() || !ground.isValid() || contrast(ink, ground) >= ratio)
        return true;
    return QApplication::palette() == QApplication::style()->standardPalette();
}

QColor readable(const QColor &ink, const QColor &ground, double ratio)
{
    if (reads(ink, ground, ratio))
        return ink;
    // A tenth more than asked: the smoothed edges of small letters (a 13-pixel "0" has no pixel wholly
    // inside a stroke) are drawn lighter than their ink, and they are what the eye sees of them.
    const double wanted = std::min(ratio * 1.1, 21.0);
    // Lightness moves the three channels together, so each way the contrast first falls (while the
    // ink nears the ground) and then rises: the first step that reaches the ratio is the nearest that
    // way. White or black stands out from any colour by more than 4.5:1, so one way gets there.
    const double from = ink.toHsl().lightnessF();
    constexpr int Steps = 512;
    std::optional<std::pair<double, QColor>> nearest; // how far it moved, the colour
    for (const double to : { 1.0, 0.0 }) {
        for (int i = 1; i <= Steps; ++i) {
            const double lightness = from + (to - from) * i / Steps;
            const QColor c = atLightness(ink, lightness);
            if (contrast(c, ground) < wanted)
                continue;
            if (!nearest || std::abs(lightness - from) < nearest->first)
                nearest = { std::abs(lightness - from), c };
            break;
        }
    }
    if (nearest)
        return nearest->second;
    return contrast(Qt::white, ground) >= contrast(Qt::black, ground) ? QColor(Qt::white) : QColor(Qt::black);
}
} // namespace colors

QFont pixelFont(const QString &family, int pixelHeight, bool bold)
{
    // Asked for by the stand-in's own name: for a classic name Qt would look for fallbacks of both
    // names for every font drawn, some 10 million instructions at start (bench/startup_profile.sh).
    QFont f(res::standIn(family));
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    res::registerFacesFor(f);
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

} // namespace

// ---------------------------------------------------------------------------------------------
void KeyboardFocusFrame::focusIn(const QFocusEvent *e)
{
    const Qt::FocusReason reason = e->reason();
    shown = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
}

void KeyboardFocusFrame::mousePressed(QWidget *control)
{
    if (std::exchange(shown, false) && control->hasFocus())
        control->update();
}

void KeyboardFocusFrame::keyPressed(QWidget *control)
{
    if (!std::exchange(shown, true))
        control->update();
}

void KeyboardFocusFrame::paint(QPainter &p, const QRect &box, const QColor &color)
{
    p.setPen(QPen(color, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline of a rectangle covers its right and bottom neighbours too.
    p.drawRect(box.adjusted(0, 0, -1, -1));
}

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
        sizeToText();
    if (changed)
        Q_EMIT captionChanged();
}

void Label::setAutoSize(bool on)
{
    // Switched off, the label keeps the size of its text, also one not taken yet.
    if (!on && sizePending)
        adjustSize();
    sizePending = false;
    autoSize = on;
    if (on)
        sizeToText();
}

void Label::sizeToText()
{
    // Measuring the text loads the font's engine: a label that is not shown yet (the counters and
    // names of a game, hidden on the idle screen) is sized when it is, to the caption it has then.
    sizePending = !isVisible();
    if (!sizePending)
        adjustSize();
}

void Label::showEvent(QShowEvent *e)
{
    if (sizePending && autoSize)
        adjustSize();
    sizePending = false;
    QLabel::showEvent(e);
}

void Label::setFixedBox(int left, int top, int width, int height)
{
    autoSize = false;
    sizePending = false;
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
        const QColor ink = colors::readable(fontColor_, ground());
        pal.setColor(QPalette::WindowText, ink);
        pal.setColor(QPalette::Disabled, QPalette::WindowText, ink);
    }
    setPalette(pal);
}

QColor Label::ground() const
{
    if (color_.isValid())
        return color_;
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
    return QApplication::palette().color(QPalette::Window);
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
    const QColor fill = palette().color(QPalette::Window);
    const int r = width() - 1, b = height() - 1;
    p.setPen(colors::readable(pal.color(QPalette::Light), fill, 3.0));
    p.drawLine(0, 0, r, 0);
    p.drawLine(0, 0, 0, b);
    p.setPen(colors::readable(pal.color(QPalette::Dark), fill, 3.0));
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
    connect(this, &QToolButton::clicked, this, &SpeedButton::Click);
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
    if (!focusFrame.isShownOn(this))
        return;
    // A dotted frame 3 pixels inside the edge, drawn here rather than left to the style, which shows
    // focus frames on some buttons only, or only once the keyboard has been used.
    QPainter p(this);
    KeyboardFocusFrame::paint(p, rect().adjusted(3, 3, -3, -3), palette().color(QPalette::ButtonText));
}

void SpeedButton::focusInEvent(QFocusEvent *e)
{
    focusFrame.focusIn(e);
    QToolButton::focusInEvent(e);
}

void SpeedButton::mousePressEvent(QMouseEvent *e)
{
    focusFrame.mousePressed(this);
    QToolButton::mousePressEvent(e);
}

void SpeedButton::keyPressEvent(QKeyEvent *e)
{
    focusFrame.keyPressed(this);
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
void paintRadio(QRadioButton *button, QStyleOptionButton opt, const KeyboardFocusFrame &frame)
{
    const bool focused = frame.isShownOn(button) && (opt.state & QStyle::State_HasFocus);
    opt.state &= ~QStyle::State_HasFocus;
    QStylePainter p(button);
    p.drawControl(QStyle::CE_RadioButton, opt);
    if (!focused)
        return;
    KeyboardFocusFrame::paint(p,
                              button->style()->subElementRect(QStyle::SE_RadioButtonFocusRect, &opt, button),
                              button->palette().color(QPalette::WindowText));
}

} // namespace

RadioGroup::RadioGroup(QWidget *parent) : QGroupBox(parent) {}

void RadioGroup::setItems(const QStringList &items)
{
    qDeleteAll(buttons_);
    buttons_.clear();
    index_ = -1;
    for (int i = 0; i < items.size(); ++i) {
        // A radio button of the window's own kind: one Tab stop among the items, the selected one,
        // and a click on the item already selected leaves it selected and fires nothing. Exclusivity
        // is kept by select(), so that code and user take the same road.
        auto *b = new RadioButton(this);
        b->setText(items[i]);
        b->setObjectName(objectName() + QStringLiteral("_item%1").arg(i));
        b->installEventFilter(this);
        connect(b, &RadioButton::Click, this, guarded([this, i] { select(i, true); }));
        buttons_.append(b);
    }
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
    if (index >= 0)
        Q_EMIT Click();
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
    connect(this, &QAbstractButton::toggled, this, guarded([this] { updateTabStops(); }));
    updateTabStops();
    connect(this, &QRadioButton::clicked, this, guarded([this] {
                // A user's click always leaves the button checked; it fires only when it was not. The
                // click has already toggled the button, so unchecked now means it was checked before.
                if (!isChecked()) {
                    QRadioButton::setChecked(true);
                    return;
                }
                QRadioButton::setChecked(false);
                setCheckedState(true);
            }));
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
    paintRadio(this, opt, focusFrame);
}

void RadioButton::focusInEvent(QFocusEvent *e)
{
    focusFrame.focusIn(e);
    QRadioButton::focusInEvent(e);
}

void RadioButton::mousePressEvent(QMouseEvent *e)
{
    focusFrame.mousePressed(this);
    QRadioButton::mousePressEvent(e);
}

void RadioButton::keyPressEvent(QKeyEvent *e)
{
    focusFrame.keyPressed(this);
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
    connect(this, &QLineEdit::textChanged, this, guarded([this] {
                if (text() == last_)
                    return;
                last_ = text();
                Q_EMIT Change();
            }));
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

namespace
{

// Whether a name can hold the character: Windows-1251 has it, and it is no control character.
bool nameHolds(char32_t c)
{
    if (QChar::category(c) == QChar::Other_Control)
        return false;
    if (c == U'?' || c < 0x80)
        return true;
    return c <= 0xFFFF && toCp1251(QString(QChar(char16_t(c)))) != "?";
}

// A text sorted into what a name can hold and what it cannot: the characters Windows-1251 lacks, and
// whether there were control or other invisible characters (which cannot be shown in a message).
struct Sorted {
    QString kept;
    QString foreign;
    bool invisible = false;
};

Sorted sortOut(const QString &text)
{
    Sorted s;
    for (const char32_t c : text.toUcs4()) {
        if (nameHolds(c)) {
            s.kept += QString::fromUcs4(&c, 1);
        } else if (QChar::category(c) == QChar::Other_Control || QChar::category(c) == QChar::Other_Format) {
            s.invisible = true;
        } else {
            s.foreign += QString::fromUcs4(&c, 1);
        }
    }
    return s;
}

// What a paste takes of the clipboard: its first line.
QString firstLine(const QString &clipboard)
{
    QString line = clipboard.section(QLatin1Char('\n'), 0, 0);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

} // namespace

void Edit::insertTyped(const QString &typed, bool pasted)
{
    const int n = room();
    if (n <= 0)
        return;
    const Sorted s = sortOut(typed);
    const QString taken = s.kept.left(n);
    // A paste of nothing takes the selection away, as in any edit; a paste of nothing the name can
    // hold leaves it.
    if (!taken.isEmpty() || typed.isEmpty())
        insert(taken);
    if (!s.foreign.isEmpty() || s.invisible)
        tellLeftOut(s.foreign, s.invisible, pasted, !taken.isEmpty());
}

void Edit::tellLeftOut(const QString &foreign, bool invisible, bool pasted, bool anyTaken)
{
    QStringList why;
    if (!foreign.isEmpty())
        why << QStringLiteral("%1 «%2» нет в кодировке Windows-1251, в которой хранится имя")
                   .arg(foreign.toUcs4().size() == 1 ? QStringLiteral("знака") : QStringLiteral("знаков"),
                        foreign);
    if (invisible)
        why << QStringLiteral("управляющие знаки в имени не хранятся");
    const QString what = !pasted    ? QStringLiteral("Не вводится")
                         : anyTaken ? QStringLiteral("Вставлено не всё")
                                    : QStringLiteral("Не вставлено");
    // The window's news, where it has them; the edit's own otherwise.
    auto *announcer = window()->findChild<access::Announcer *>(QString(), Qt::FindDirectChildrenOnly);
    if (!announcer)
        announcer = new access::Announcer(window());
    announcer->say(QStringLiteral("%1: %2.").arg(what, why.join(QStringLiteral("; "))));
}

void Edit::keyPressEvent(QKeyEvent *e)
{
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        insertTyped(firstLine(QApplication::clipboard()->text()), true);
        e->accept();
        return;
    }
    // A key that writes a character, any but the control characters of the editing keys (Backspace,
    // Tab, Enter, Escape, Delete), which the edit handles below.
    const QString t = e->text();
    const bool typing = !t.isEmpty() && t.at(0).category() != QChar::Other_Control &&
                        !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (typing) {
        insertTyped(t, false);
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void Edit::inputMethodEvent(QInputMethodEvent *e)
{
    const QString commit = e->commitString();
    if (commit.isEmpty() || isReadOnly()) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    const Sorted s = sortOut(commit);
    if (s.kept.size() > room() + e->replacementLength()) {
        e->ignore();
        return;
    }
    if (s.kept == commit) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    // The same composing text, committing only what a name can hold.
    QInputMethodEvent taken(e->preeditString(), e->attributes());
    taken.setCommitString(s.kept, e->replacementStart(), e->replacementLength());
    QLineEdit::inputMethodEvent(&taken);
    e->setAccepted(taken.isAccepted());
    tellLeftOut(s.foreign, s.invisible, false, !s.kept.isEmpty());
}

void Edit::mouseReleaseEvent(QMouseEvent *e)
{
    // The middle button pastes the desktop's selection (X11), as QLineEdit would, but through the
    // same door as the other pastes.
    if (e->button() == Qt::MiddleButton && !isReadOnly() && QApplication::clipboard()->supportsSelection()) {
        deselect();
        insertTyped(firstLine(QApplication::clipboard()->text(QClipboard::Selection)), true);
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void Edit::contextMenuEvent(QContextMenuEvent *e)
{
    // The standard menu's Paste would bypass the typing limit and the name's code page; route it
    // through insertTyped(). Qt gives its actions no name and no shortcut of their own (their keys
    // are written after a tab in their text), so it is found by the text Qt gave it.
    QMenu *menu = createStandardContextMenu();
    for (QAction *a : menu->actions()) {
        if (a->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste")) {
            disconnect(a, nullptr, nullptr, nullptr);
            connect(a, &QAction::triggered, this,
                    guarded([this] { insertTyped(firstLine(QApplication::clipboard()->text()), true); }));
        }
    }
    menu->exec(e->globalPos());
    delete menu;
}

} // namespace pex
