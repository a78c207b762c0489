// Controls with the event rules the game's handlers rely on.
#include "platform/controls.h"

#include "platform/resources.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>

namespace pex
{

namespace colors
{
// Read from the application palette at each call rather than kept, so a changed palette shows in
// the next colour asked for.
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
    // A size in pixels, not points, keeps the text height independent of the screen's DPI setting.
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
    // Qt sends the release to the control that was pressed, even after a drag, so the position
    // must be tested. The position is rounded first: in a control 34 wide, 33.4 counts as inside
    // and 33.6 becomes 34, just outside.
    return e->button() == Qt::LeftButton && w->rect().contains(e->position().toPoint());
}
} // namespace

// ---------------------------------------------------------------------------------------------
Label::Label(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAutoFillBackground(false);
    // Without margin and indent the text starts at the control's edge, and adjustSize adds no room
    // for either.
    setMargin(0);
    setIndent(0);
}

void Label::setCaption(const QString &text)
{
    setText(text);
    if (m_autoSize)
        adjustSize();
}

void Label::setAutoSize(bool on)
{
    m_autoSize = on;
    if (on)
        adjustSize();
}

void Label::setFixedBox(int left, int top, int width, int height)
{
    // Turned off first, so that later captions leave the given box as it is.
    m_autoSize = false;
    setGeometry(left, top, width, height);
}

void Label::setColor(const QColor &background)
{
    m_color = background;
    setAutoFillBackground(true);
    applyPalette();
}

void Label::setTransparent()
{
    m_color = QColor();
    setAutoFillBackground(false);
    applyPalette();
}

void Label::setFontColor(const QColor &c)
{
    m_fontColor = c;
    applyPalette();
}

// Colours never set are invalid and are skipped, leaving those palette entries as they were.
// setTransparent therefore works by switching the background fill off, not by removing the old
// colour from the palette.
void Label::applyPalette()
{
    QPalette pal = palette();
    if (m_color.isValid())
        pal.setColor(QPalette::Window, m_color);
    if (m_fontColor.isValid()) {
        pal.setColor(QPalette::WindowText, m_fontColor);
        // The disabled group has its own text colour; setting it too keeps a disabled label from
        // turning grey.
        pal.setColor(QPalette::Disabled, QPalette::WindowText, m_fontColor);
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
    m_picture = img;
    // Forgets the resource behind the previous picture; otherwise paintEvent could draw that
    // resource's double-size twin in place of the new picture.
    resourceName.clear();
    // A null picture leaves the control's size unchanged.
    if (m_autoSize && !img.isNull())
        resize(img.size());
    update();
}

void Image::loadBitmap(const QString &name)
{
    // Must come before the names are set, because setPicture clears resourceName.
    setPicture(res::bitmap(name));
    pictureName = name;
    resourceName = name;
}

void Image::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    // The stored picture sets the logical size and place whatever is drawn into them.
    const QSize size = m_picture.size();
    QPoint at(0, 0);
    if (m_center)
        at = QPoint((width() - size.width()) / 2, (height() - size.height()) / 2);
    const qreal ratio = res::deviceRatio(p);
    QImage twin;
    // Just pictures loaded by name can have a twin. When none is found, the twin stays null and
    // the stored picture is drawn.
    if (!resourceName.isEmpty() && res::wantsDoubleSize(ratio))
        twin = res::doubleSize(QStringLiteral("bitmap"), resourceName);
    const QImage &shown = twin.isNull() ? m_picture : twin;
    p.setRenderHint(QPainter::SmoothPixmapTransform, res::needsSmoothing(ratio, shown.devicePixelRatio()));
    // The target has the stored picture's size, so a twin fills the same area with finer pixels
    // instead of covering twice the width and height.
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
    // Qt fills the background with the palette's Window colour before paintEvent runs, which is
    // how setColor takes effect.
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
    // The last pixel column and row are one less than the size: a panel 100 wide has its right
    // edge at 99. The dark lines are drawn second, so they take the two corners they share with
    // the light ones.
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
    // Without a focus policy, a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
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
    setToolTip(hint);
}

// ---------------------------------------------------------------------------------------------
RadioGroup::RadioGroup(QWidget *parent) : QGroupBox(parent) {}

// Replaces the buttons and leaves nothing selected, without firing Click. The buttons' object
// names are built from the group's own name, so that must be set beforehand.
void RadioGroup::setItems(const QStringList &items)
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_index = -1;
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        b->setObjectName(objectName() + QStringLiteral("_item%1").arg(i));
        // Exclusivity is kept by select(), so that code and user take the same road.
        b->setAutoExclusive(false);
        connect(b, &QRadioButton::clicked, this, [this, i, b](bool) {
            // A click on the item already selected leaves it selected and fires nothing.
            b->setChecked(true);
            select(i, true);
        });
        m_buttons.append(b);
    }
    layoutItems();
}

void RadioGroup::setItemIndex(int index)
{
    // Out-of-range values are pulled to the nearest end; with no items the upper bound is -1 too,
    // so the result is no selection.
    index = qBound(-1, index, int(m_buttons.size()) - 1);
    select(index, false);
}

void RadioGroup::select(int index, bool)
{
    if (index == m_index)
        return;
    // Stored before the buttons change and before Click, so that a handler reading the index sees
    // the new one. setChecked does not emit clicked, so this loop cannot call back into select.
    m_index = index;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == index);
    // Clearing the selection with -1 is silent; a new item fires Click whether the user or the
    // code chose it.
    if (index >= 0)
        Q_EMIT Click();
}

void RadioGroup::resizeEvent(QResizeEvent *e)
{
    QGroupBox::resizeEvent(e);
    layoutItems();
}

void RadioGroup::layoutItems()
{
    // Items share the room below the caption evenly, as the classic radio group lays them out.
    if (m_buttons.isEmpty())
        return;
    const int top = fontMetrics().height() - 1;
    const int room = height() - top - 6;
    const int each = room / int(m_buttons.size());
    // With a height of 100, a font height of 16 and three items, top is 15, room 79 and each 26.
    // The buttons, 17 high and centred in their shares, then stand at 19, 45 and 71.
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setGeometry(8, top + i * each + (each - 17) / 2, width() - 12, 17);
}

// ---------------------------------------------------------------------------------------------
RadioButton::RadioButton(QWidget *parent) : QRadioButton(parent)
{
    setAutoExclusive(false);
    connect(this, &QRadioButton::clicked, this, [this](bool checked) {
        // A user's click always leaves the button checked; it fires only when it was not. The click
        // has already toggled the button, so unchecked now means it was checked before.
        if (!checked) {
            QRadioButton::setChecked(true);
            return;
        }
        // Undoes the toggle Qt has just made, because setCheckedState returns early for a button
        // already checked and would neither clear the siblings nor fire Click.
        QRadioButton::setChecked(false);
        setCheckedState(true);
    });
}

void RadioButton::setCheckedState(bool on)
{
    // Unchecking fires nothing and selects no sibling, so a group may be left with none checked.
    if (!on) {
        QRadioButton::setChecked(false);
        return;
    }
    if (isChecked())
        return;
    if (parentWidget()) {
        // The group is the parent's direct RadioButton children. They are unchecked silently and
        // before Click, so a handler finds one button checked.
        for (auto *sibling : parentWidget()->findChildren<RadioButton *>(Qt::FindDirectChildrenOnly))
            if (sibling != this)
                sibling->QRadioButton::setChecked(false);
    }
    QRadioButton::setChecked(true);
    Q_EMIT Click();
}

// ---------------------------------------------------------------------------------------------
Edit::Edit(QWidget *parent) : QLineEdit(parent)
{
    // The typing limit is kept by room() instead, so text set by code may be longer than what a
    // user can type.
    setMaxLength(32767);
    // Dropped text would be inserted by QLineEdit itself, past the typing limit.
    setAcceptDrops(false);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t == m_last)
            return;
        m_last = t;
        Q_EMIT Change();
    });
}

// Selected text counts as free because typing replaces it: with a limit of 10, a full field and 3
// characters selected, 3 may be typed. The result is negative when code has set a longer text.
int Edit::room() const
{
    return m_maxTyped - int(text().size()) + int(selectedText().size());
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
    // Keys without printable text, such as Backspace and the arrows, and Ctrl or Meta combinations
    // go on to QLineEdit. Printable text must not, since QLineEdit knows nothing of the typing
    // limit.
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
    // A commit that is too long is refused whole, not shortened as in insertTyped. Characters it
    // replaces count as free: with room for 2 and 1 replaced, 3 pass and 4 do not.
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
    // The standard menu belongs to whoever asked for it, and exec returns once it has closed, so
    // it is deleted here.
    delete menu;
}

} // namespace pex
