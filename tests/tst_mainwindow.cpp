// The main window: idle and playing layouts, the deal, error boxes, Pause and the program's end.
#include "app/form1.h"
#include "game/pause.h"
#include "game/state.h"
#include "platform/errors.h"
#include "platform/modal.h"
#include "support/formfixture.h"
#include "support/modals.h"
#include "ticker/secretpanel.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QTest>

class TestMainWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<FormFixture>
        fx; // a fresh folder for every test: settings written by one never reach the next
    TForm1 *w = nullptr;

    QWidget *control(const char *name) { return w->findChild<QWidget *>(QLatin1String(name)); }

    // Which of the layout table's controls a player can see.
    QStringList visibleControls()
    {
        static const char *names[] = { "Button1", "Button2", "Button5",  "Button6", "Button7",
                                       "Button8", "Button9", "Button10", "skill",   "colvo",
                                       "nabor",   "Label1",  "Label2",   "Label5",  "Label6",
                                       "Label7",  "Label8",  "Label9",   "Label10", "Label11",
                                       "Label12", "Label13", "Image1",   "sp",      "Panel1" };
        QStringList out;
        for (const char *n : names)
            if (control(n)->isVisible())
                out << QLatin1String(n);
        return out;
    }

    int tileCount() const
    {
        return int(w->Panel1->findChildren<pex::Image *>(QRegularExpression(QStringLiteral("^Tile"))).size());
    }

private Q_SLOTS:
    void init()
    {
        w = nullptr;
        fx = std::make_unique<FormFixture>();
        w = fx->create();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

    void idleLayoutAtStart()
    {
        QCOMPARE(w->windowTitle(), QStringLiteral("Pexilon"));
        QCOMPARE(w->size(), QSize(342, 398));
        QCOMPARE(visibleControls(),
                 QStringList({ "Button1", "Button5", "Button6", "Button7", "Button8", "Button9", "Button10",
                               "skill", "colvo", "nabor", "sp", "Panel1" }));
        // The defaults of a first start: one player, easy, the first picture set, the default names.
        QVERIFY(w->RadioButton1->isChecked());
        QVERIFY(!w->RadioButton2->isChecked());
        QVERIFY(w->skill->item(0)->isChecked());
        QVERIFY(w->nabor->item(0)->isChecked());
        QCOMPARE(w->Edit3->text(), QStringLiteral("Player1"));
        QCOMPARE(w->Edit1->text(), QStringLiteral("Player1"));
        QCOMPARE(w->Edit2->text(), QStringLiteral("Player2"));
        QVERIFY(w->Edit3->isEnabled() && !w->Edit1->isEnabled() && !w->Edit2->isEnabled());
        // A first start writes no settings but creates the records file.
        QVERIFY(!QFile::exists(fx->path(QStringLiteral("data.ini"))));
        QCOMPARE(QFileInfo(fx->path(QStringLiteral("score.dat"))).size(), 804);
    }

    void controlsAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::newRow("Button7") << "Button7" << QRect(2, 8, 80, 22) << "Сначала"
                                 << "Бегучка сначала";
        QTest::newRow("Button6") << "Button6" << QRect(88, 8, 80, 22) << "Помощь"
                                 << "Справка";
        QTest::newRow("Button5") << "Button5" << QRect(174, 8, 80, 22) << "Авторы"
                                 << "Творители программы";
        QTest::newRow("Button8") << "Button8" << QRect(260, 7, 80, 22) << "Просмотр"
                                 << "Просмотр набора";
        QTest::newRow("Button9") << "Button9" << QRect(121, 40, 93, 24) << "Выход"
                                 << "Выход из программы";
        QTest::newRow("Button10") << "Button10" << QRect(233, 40, 93, 22) << "Рекорды"
                                  << "";
        QTest::newRow("Button1") << "Button1" << QRect(121, 69, 93, 24) << "Играть"
                                 << "Начать игру";
        QTest::newRow("Button2") << "Button2" << QRect(121, 69, 93, 24) << "Закончить"
                                 << "Закончить игру";
        QTest::newRow("colvo") << "colvo" << QRect(9, 35, 101, 129) << "Игроки"
                               << "Кол-во играков";
        QTest::newRow("skill") << "skill" << QRect(121, 99, 93, 65) << "Сложность"
                               << "Сложность";
        QTest::newRow("nabor") << "nabor" << QRect(225, 66, 107, 98) << "Набор картинок"
                               << "Набор картинок";
        QTest::newRow("Edit3") << "Edit3" << QRect(24, 31, 72, 21) << "Player1"
                               << "";
        QTest::newRow("Edit1") << "Edit1" << QRect(24, 73, 72, 21) << "Player1"
                               << "";
        QTest::newRow("Edit2") << "Edit2" << QRect(24, 98, 72, 21) << "Player2"
                               << "";
        QTest::newRow("RadioButton1") << "RadioButton1" << QRect(4, 15, 66, 17) << "1 игрок"
                                      << "";
        QTest::newRow("RadioButton2") << "RadioButton2" << QRect(4, 57, 66, 17) << "2 игрока"
                                      << "";
        QTest::newRow("Label10") << "Label10" << QRect(9, 107, 119, 20) << ""
                                 << "";
        QTest::newRow("Label5") << "Label5" << QRect(213, 107, 119, 20) << ""
                                << "";
        QTest::newRow("Label13") << "Label13" << QRect(4, 132, 333, 36) << "Победитель:"
                                 << "";
        QTest::newRow("Panel1") << "Panel1" << QRect(0, 169, 340, 225) << ""
                                << "";
        QTest::newRow("sp") << "sp" << QRect(0, 0, 340, 225) << ""
                            << "";
    }

    void controlsAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QWidget *c = w->findChild<QWidget *>(name);
        QVERIFY(c);
        QCOMPARE(c->geometry(), geometry);
        QString shown;
        if (auto *b = qobject_cast<QAbstractButton *>(c))
            shown = b->text();
        else if (auto *g = qobject_cast<QGroupBox *>(c))
            shown = g->title();
        else if (auto *e = qobject_cast<QLineEdit *>(c))
            shown = e->text();
        else if (auto *l = qobject_cast<QLabel *>(c))
            shown = l->text();
        QCOMPARE(shown, caption);
        QCOMPARE(c->toolTip(), hint);
    }

    void speedButtonsTakeNoFocusAndShowAPicture()
    {
        for (auto *b : w->findChildren<pex::SpeedButton *>()) {
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
            QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
        }
    }

    void focusOrder()
    {
        // From the difficulty through the players' group to the picture set.
        QList<QWidget *> expected;
        expected << w->skill->item(1) << w->RadioButton1 << w->RadioButton2 << w->Edit1 << w->Edit2
                 << w->Edit3 << w->nabor->item(0);
        QWidget *at = w->skill->item(0);
        for (QWidget *next : expected) {
            do
                at = at->nextInFocusChain();
            while (!(at->focusPolicy() & Qt::TabFocus));
            QCOMPARE(at->objectName(), next->objectName());
        }
    }

    void playingLayouts_data()
    {
        QTest::addColumn<bool>("twoPlayers");
        QTest::addColumn<QStringList>("visible");
        QTest::newRow("one player") << false
                                    << QStringList({ "Button2", "Button5", "Button6", "Button9", "Label1",
                                                     "Label2", "Panel1" });
        QTest::newRow("two players") << true
                                     << QStringList({ "Button2", "Button5", "Button6", "Button9", "Label1",
                                                      "Label2", "Label5", "Label6", "Label7", "Label8",
                                                      "Label9", "Label10", "Label11", "Label12", "Panel1" });
    }

    void playingLayouts()
    {
        QFETCH(bool, twoPlayers);
        QFETCH(QStringList, visible);
        if (twoPlayers)
            QTest::mouseClick(w->RadioButton2, Qt::LeftButton);
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QCOMPARE(visibleControls(), visible);
        QCOMPARE(tileCount(), 40);
        QCOMPARE(w->Label1->text(), QStringLiteral("Промахов:"));
        QCOMPARE(w->Label2->text(), QStringLiteral("0"));
        if (twoPlayers) {
            QCOMPARE(w->Label10->text(), QStringLiteral("Player1"));
            QCOMPARE(w->Label5->text(), QStringLiteral("Player2"));
            QCOMPARE(w->Label10->palette().color(QPalette::Window), QColor(166, 202, 240));
            QCOMPARE(w->Label5->palette().color(QPalette::Window), pex::colors::clBtnFace());
        }
    }

    void everyDealHoldsEachPictureTwice()
    {
        for (int deal = 0; deal < 2000; ++deal) {
            ShuffleTags();
            std::array<int, 21> count{};
            for (int i = 1; i <= 40; ++i) {
                QVERIFY(DealtTags[i] >= 1 && DealtTags[i] <= 20);
                ++count[DealtTags[i]];
            }
            for (int n = 1; n <= 20; ++n)
                QCOMPARE(count[n], 2);
        }
    }

    void dealsDiffer()
    {
        // Re-seeded from the clock at every deal: two deals in a row are not the same board.
        ShuffleTags();
        const auto first = DealtTags;
        QTest::qWait(2);
        ShuffleTags();
        QVERIFY(DealtTags != first);
        QVERIFY(DealtTags != BaseTags);
    }

    void tilesAndStateAfterADeal()
    {
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        const struct {
            int position;
            QPoint at;
        } places[] = { { 1, { 20, 20 } }, { 8, { 286, 20 } }, { 9, { 20, 58 } }, { 40, { 286, 172 } } };
        for (const auto &p : places) {
            pex::Image *tile = Tiles[p.position];
            QVERIFY(tile);
            QCOMPARE(tile->parentWidget(), w->Panel1);
            QCOMPARE(tile->geometry(), QRect(p.at, QSize(34, 34)));
            QCOMPARE(tile->hint, QString::number(p.position));
            QCOMPARE(tile->tag, DealtTags[p.position]);
            QCOMPARE(tile->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(tile->isVisible());
        }
        // Every tile shows the back: what the window shows at a tile is the "null" bitmap.
        const QImage shot = w->Panel1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage back = pex::res::bitmap(QStringLiteral("null")).convertToFormat(QImage::Format_RGB32);
        for (int i = 1; i <= 40; ++i)
            QCOMPARE(shot.copy(Tiles[i]->geometry()), back);
        QCOMPARE(PairsLeft, 20);
        QCOMPARE(CurrentPlayer, -1);
        QCOMPARE(Misses[-1] + Misses[1] + Hits[-1] + Hits[1], 0);
        QCOMPARE(RowHead, (std::array<int, 6>{ 0, 1, 9, 17, 25, 33 }));
        QVERIFY(AwaitingFirstPick && InputEnabled);
        QCOMPARE(w->sp->Interval(), 0);
    }

    void secondTwoPlayerGameStartsWithTheFirstPlayer()
    {
        QTest::mouseClick(w->RadioButton2, Qt::LeftButton);
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        // Let the second player be to move when the game is finished.
        w->Label5->setColor(QColor(166, 202, 240));
        w->Label10->setColor(pex::colors::clBtnFace());
        QTest::mouseClick(w->Button2, Qt::LeftButton);
        w->Timer1Timer();
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QCOMPARE(w->Label10->palette().color(QPalette::Window), QColor(166, 202, 240));
        QCOMPARE(w->Label5->palette().color(QPalette::Window), pex::colors::clBtnFace());
    }

    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "File not found"
                                << "File not found.";
        QTest::newRow("digit") << "I/O error 5"
                               << "I/O error 5.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("bang") << "Ничья!!!"
                              << "Ничья!!!";
        QTest::newRow("bracket") << "(x)"
                                 << "(x)";
        QTest::newRow("cyrillic") << "Ошибка"
                                  << "Ошибка.";
    }

    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        ErrorBoxWatcher boxes;
        // A handler that raises: its later steps do not run, what it changed stays changed.
        int steps = 0;
        QTimer source;
        connect(&source, &QTimer::timeout, this, pex::guarded([&] {
            ++steps;
            throw pex::Error(message);
            ++steps;
        }));
        source.setSingleShot(true);
        source.start(0);
        QTRY_COMPARE(boxes.texts(), QStringList{ shown });
        QCOMPARE(boxes.captions(), QStringList{ QStringLiteral("tst_mainwindow") });
        QCOMPARE(steps, 1);
        // The loop goes on: the window still handles its buttons.
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QCOMPARE(tileCount(), 40);
    }

    void pauseProcessesEventsAndLastsItsTime()
    {
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start(10);
        QElapsedTimer clock;
        clock.start();
        pex::Pause(200);
        QVERIFY(clock.elapsed() >= 200);
        QVERIFY(ticks >= 5);
        // A nested Pause inside the wait.
        QTimer::singleShot(20, this, [] { pex::Pause(50); });
        clock.restart();
        pex::Pause(100);
        QVERIFY(clock.elapsed() >= 100);
        // Pause(0) returns at once and processes nothing.
        bool ran = false;
        QTimer::singleShot(0, this, [&] { ran = true; });
        pex::Pause(0);
        QVERIFY(!ran);
    }

    void modalWindowIsDestroyedAlsoWhenShowingRaised()
    {
        ErrorBoxWatcher boxes;
        struct Raising : QDialog {
            int exec() override { throw pex::Error(QStringLiteral("broken")); }
        };
        QPointer<QDialog> seen;
        QDialog *ref = nullptr;
        pex::showModalWindow(ref, [&] {
            auto *d = new Raising;
            seen = d;
            return d;
        });
        QVERIFY(seen.isNull());
        QVERIFY(!ref);
        QCOMPARE(boxes.texts(), QStringList{ QStringLiteral("broken.") });
    }

    // The program's end comes last: it ends the event loops for good.
    void exitDuringAPauseAndAModalWindow()
    {
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QElapsedTimer clock;
        bool pauseReturned = false, modalReturned = false;
        QTimer::singleShot(0, this, [&] {
            // A modal window opened from inside a wait, and the close box pressed behind it.
            QTimer::singleShot(0, this, [&] {
                QDialog *ref = nullptr;
                pex::showModalWindow(ref, [] { return new QDialog; });
                modalReturned = true;
            });
            QTimer::singleShot(50, this, [&] { w->close(); });
            pex::Pause(5000);
            pauseReturned = true;
        });
        clock.start();
        const int code = QApplication::exec();
        QCOMPARE(code, 0);
        QVERIFY(pauseReturned && modalReturned);
        QVERIFY(clock.elapsed() < 3000);
        QVERIFY(pex::terminating());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
