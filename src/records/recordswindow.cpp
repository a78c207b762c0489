// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The records window.
//
// Its controls, by the classic name (their objectName, which tests and the look rely on):
//
// | classic name            | member          | role                                        |
// |-------------------------|-----------------|---------------------------------------------|
// | Label9                  | headingLabel    | the heading over the table                  |
// | Panel1                  | tablePanel      | the black panel holding the table           |
// | Label6, Label7, Label8  | placeHeading, nameHeading, missesHeading | the column heads   |
// | Label1 ... Label5       | placeLabels     | the place numbers 1 to 5                    |
// | NameLabel1 ... 5        | nameLabels      | the name of each place, as read from file   |
// | MissLabel1 ... 5        | missLabels      | the misses of each place                    |
// | T                       | blinkTimer      | blinks the new entry's row every 300 ms     |
//
// Any key or a click closes the window, as it always did (but for the keys a screen reader takes for
// itself, while one runs): a screen reader cannot walk its rows, so
// the whole table is the window's description, which a screen reader reads with its title when the
// window comes up. Every label is in a relation (a column head labels its column, the heading the
// table), so that a screen reader does not read them out besides, as a dialog's loose labels.
#include "records/recordswindow.h"

#include "platform/media/resources.h"
#include "platform/process/clock.h"
#include "platform/process/errors.h"
#include "platform/process/modal.h"
#include "platform/widgets/access.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialog.h"
#include "rules/choices.h"

#include <algorithm>

namespace pex
{

namespace
{

const QColor BlinkBackground{ 192, 220, 192 };

Label *rowLabel(QWidget *parent, const QString &name, int left, int top, const QString &caption)
{
    auto *l = new Label(parent);
    l->setObjectName(name);
    l->setColor(colors::clBlack);
    l->setFontColor(colors::clWhite);
    l->move(left, top);
    l->setCaption(caption);
    // As wide as the text including its trailing spaces: a stored name's padding widens the label
    // and its blink highlight, though it does not show.
    l->setAutoSize(false);
    l->resize(std::max(l->width(), l->fontMetrics().horizontalAdvance(caption)), l->height());
    return l;
}

} // namespace

RecordsWindow::RecordsWindow(bool hardMode, int pictureSet, int blinkPlace, QWidget *parent)
    : QDialog(parent), hardMode_(hardMode), pictureSet_(pictureSet),
      blinkPlace_(blinkPlace >= 1 && blinkPlace <= 5 ? blinkPlace : 0)
{
    setObjectName(QStringLiteral("Form4"));
    setUpDialog(this, QStringLiteral("Рекорды"), 330, 236, TitleBar::CloseBoxOnly);
    res::giveWindowIcon(this);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colors::clWindowText());
    setPalette(pal);

    headingLabel = new Label(this);
    headingLabel->setObjectName(QStringLiteral("Label9"));
    headingLabel->setFont(pixelFont(QStringLiteral("MS Serif"), 16));
    headingLabel->setColor(colors::clBlack);
    headingLabel->setFontColor(colors::clInfoBk());
    headingLabel->setWordWrap(true);
    headingLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    headingLabel->setFixedBox(45, 9, 238, 37);
    headingLabel->setCaption(QStringLiteral("Рекорды для текущих установок сложности и набора картинок"));

    tablePanel = new Panel(this);
    tablePanel->setObjectName(QStringLiteral("Panel1"));
    tablePanel->setGeometry(10, 52, 313, 174);
    tablePanel->setColor(colors::clBlack);
    tablePanel->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    QPalette panelPal = tablePanel->palette();
    panelPal.setColor(QPalette::WindowText, colors::clWhite);
    tablePanel->setPalette(panelPal);
    tablePanel->setAccessibleName(QStringLiteral("Таблица рекордов"));

    auto fixed = [this](const char *name, int left, int top, const QString &caption) {
        auto *l = new Label(tablePanel);
        l->setObjectName(QLatin1String(name));
        l->setColor(colors::clBlack);
        l->setFontColor(colors::clWhite);
        l->move(left, top);
        l->setCaption(caption);
        return l;
    };
    placeHeading = fixed("Label6", 8, 8, QStringLiteral("Место"));
    nameHeading = fixed("Label7", 64, 8, QStringLiteral("Имя"));
    missesHeading = fixed("Label8", 196, 8, QStringLiteral("Кол-во промахов"));
    for (int p = 1; p <= 5; ++p)
        placeLabels[p - 1] =
            fixed(qPrintable(QStringLiteral("Label%1").arg(p)), 21, 27 * p + 9, QString::number(p));

    blinkTimer = new Timer(this);
    blinkTimer->setObjectName(QStringLiteral("T"));
    blinkTimer->setInterval(300);

    for (Label *l : { headingLabel, placeHeading, nameHeading, missesHeading })
        connect(l, &Label::Click, this, guarded([this] { closeByClick(); }));
    for (Label *l : placeLabels)
        connect(l, &Label::Click, this, guarded([this] { closeByClick(); }));
    connect(tablePanel, &Panel::Click, this, guarded([this] { closeByClick(); }));
    connect(blinkTimer, &Timer::timeout, this, guarded([this] { blinkTick(); }));

    // Any key closes the window, whichever control it was meant for; so does a click on the window.
    // Not the keys a screen reader takes for itself (its "where am I" on keypad Enter among them),
    // which reach the window when the screen reader answers them late.
    new KeyPreview(this, [this](int) {
        close();
        return true;
    });
    access::keepScreenReaderKeys(this);
    onWindowClick(this, [this] { closeByClick(); });

    // A failed read ends the reading before any row is built; the window opens all the same.
    guard([this] { readRows(); });
    if (blinkPlace_)
        blinkTimer->start();
    setAccessibleDescription(reading());
    relateLabels();
}

void RecordsWindow::relateLabels()
{
    using Relations = QList<std::pair<QWidget *, QAccessible::Relation>>;
    auto relate = [](Label *l, std::function<Relations()> relations) {
        const QPointer<Label> label = l;
        access::describe(l, { .role = QAccessible::StaticText,
                              .name = [label] { return label ? label->text() : QString(); },
                              .relations = std::move(relations) });
    };
    auto column = [](const auto &labels) {
        Relations r;
        for (Label *l : labels)
            if (l)
                r.append({ l, QAccessible::Labelled });
        return r;
    };
    const QPointer<Panel> table = tablePanel;
    relate(headingLabel, [table] { return Relations{ { table.data(), QAccessible::Labelled } }; });
    relate(placeHeading, [this, column] { return column(placeLabels); });
    relate(nameHeading, [this, column] {
        return column(std::array<Label *, 5>{ nameLabels[0], nameLabels[1], nameLabels[2], nameLabels[3],
                                              nameLabels[4] });
    });
    relate(missesHeading, [this, column] {
        return column(std::array<Label *, 5>{ missLabels[0], missLabels[1], missLabels[2], missLabels[3],
                                              missLabels[4] });
    });
    for (int p = 0; p < 5; ++p) {
        relate(placeLabels[size_t(p)], [this] { return Relations{ { placeHeading, QAccessible::Label } }; });
        if (nameLabels[size_t(p)])
            relate(nameLabels[size_t(p)], [this] {
                return Relations{ { nameHeading, QAccessible::Label } };
            });
        if (missLabels[size_t(p)])
            relate(missLabels[size_t(p)], [this] {
                return Relations{ { missesHeading, QAccessible::Label } };
            });
    }
}

void RecordsWindow::readRows()
{
    viewScoreFile(shownTable);
    const TScoreSlot &slot = shownTable.Slots[slotIndex(hardMode_, pictureSet_)];
    for (int p = 1; p <= 5; ++p) {
        const TScoreEntry &e = slot.Places[p - 1];
        nameLabels[p - 1] =
            rowLabel(tablePanel, QStringLiteral("NameLabel%1").arg(p), 64, 27 * p + 9, nameText(e.Name));
        missLabels[p - 1] = rowLabel(tablePanel, QStringLiteral("MissLabel%1").arg(p), 196, 27 * p + 9,
                                     QString::number(e.MissCount));
        if (p == blinkPlace_) {
            nameLabels[p - 1]->setAccessibleDescription(QStringLiteral("новый рекорд"));
            missLabels[p - 1]->setAccessibleDescription(QStringLiteral("новый рекорд"));
        }
    }
}

QString RecordsWindow::reading() const
{
    // The table as the main window's choices name it; the first set where none is chosen, as the
    // rows then show it.
    const int set = std::clamp(pictureSet_, 0, int(settings::PictureSetNames.size()) - 1);
    QString text =
        QStringLiteral("%1, %2.").arg(QString::fromUtf16(settings::DifficultyNames[hardMode_ ? 1 : 0]),
                                      QString::fromUtf16(settings::PictureSetNames[size_t(set)]));
    if (!nameLabels[0])
        return text + QStringLiteral(" Таблица не прочитана.");
    for (int p = 1; p <= 5; ++p) {
        QString name = nameLabels[p - 1]->text().trimmed();
        if (name.isEmpty())
            name = QStringLiteral("без имени");
        text += QStringLiteral(" %1 место%2: %3, промахов %4.")
                    .arg(p)
                    .arg(p == blinkPlace_ ? QStringLiteral(", новый рекорд") : QString())
                    .arg(name, missLabels[p - 1]->text());
    }
    return text;
}

void RecordsWindow::blinkTick()
{
    Label *name = blinkPlace_ ? nameLabels[blinkPlace_ - 1].data() : nullptr;
    Label *misses = blinkPlace_ ? missLabels[blinkPlace_ - 1].data() : nullptr;
    // A window whose read failed has no row to blink.
    if (!name || !misses)
        return;
    const bool lit = name->color() != colors::clBlack;
    for (Label *l : { name, misses }) {
        l->setColor(lit ? colors::clBlack : BlinkBackground);
        l->setFontColor(lit ? colors::clWhite : colors::clBlack);
    }
}

void RecordsWindow::closeByClick()
{
    blinkTimer->stop();
    close();
}

void showRecords(QWidget *parent, bool hardMode, int pictureSet, int blinkPlace)
{
    showModalWindow([&] { return new RecordsWindow(hardMode, pictureSet, blinkPlace, parent); });
}

} // namespace pex
