// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The name fields: what is typed is what is kept. A character that Windows-1251 cannot hold, or a
// control character, does not reach the field, whether it is typed, pasted (Ctrl+V, Shift+Insert,
// the field's menu) or committed by an input method; the field takes the rest, within its typing
// limit, and a screen reader hears what was left out and why. So the field shows what data.ini and
// the records then hold.
#include "app/mainwindow.h"
#include "platform/files/cp1251.h"
#include "platform/widgets/access.h"
#include "records/scorefile.h"
#include "support/controls.h"
#include "support/formfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace
{

// One key press and release that writes text, as a keyboard (or an on-screen one) sends it.
void typeKey(QWidget *w, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Pastes the clipboard into the field the way named: its keys, or the Paste of its menu.
void paste(pex::Edit *field, const QString &how)
{
    if (how == QLatin1String("Ctrl+V")) {
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    } else if (how == QLatin1String("Shift+Insert")) {
        QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
    } else {
        // The menu opens in a loop of its own: its Paste is chosen from inside it.
        QTimer::singleShot(0, field, [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction *a : menu->actions())
                if (a->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste")) {
                    QVERIFY(a->isEnabled());
                    a->trigger();
                }
            menu->close();
        });
        QContextMenuEvent open(QContextMenuEvent::Mouse, field->rect().center(),
                               field->mapToGlobal(field->rect().center()));
        QApplication::sendEvent(field, &open);
    }
}

} // namespace

class TestNameFields : public QObject
{
    Q_OBJECT

    std::unique_ptr<FormFixture> fx;
    pex::MainWindow *w = nullptr;

    // The single player's field, emptied as a player would: all selected, then Delete.
    pex::Edit *emptyField()
    {
        pex::Edit *field = ui::edit(w, "Edit3");
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        return field;
    }

    QByteArray storedName() const
    {
        QFile ini(fx->path(QStringLiteral("data.ini")));
        if (!ini.open(QIODevice::ReadOnly))
            return "(no data.ini)";
        for (const QByteArray &line : ini.readAll().split('\n'))
            if (line.startsWith("pl1="))
                return line.mid(4).chopped(line.endsWith('\r') ? 1 : 0);
        return "(no pl1)";
    }

    // What a screen reader is told last: the name of the window's newest notification.
    QString heard() const
    {
        // Each message is hidden as the next one comes: the one shown is the newest.
        QWidget *message = nullptr;
        for (QWidget *said : w->findChildren<QWidget *>(QStringLiteral("Message")))
            if (said->isVisible())
                message = said;
        if (!message)
            return QString();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(message);
        if (!iface || iface->role() != QAccessible::Notification)
            return QStringLiteral("(not a notification)");
        return iface->text(QAccessible::Name);
    }

    // The field shows what is kept: data.ini holds its text byte for byte in Windows-1251, and a
    // record entered under it would show the same name.
    void checkShownIsKept(pex::Edit *field)
    {
        QCOMPARE(pex::fromCp1251(storedName()), field->text());
        QCOMPARE(pex::toCp1251(field->text()), storedName());
        if (field->text().size() <= 12)
            QCOMPARE(pex::nameText(pex::copyName12(field->text())), field->text());
    }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<FormFixture>();
        w = fx->create();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QApplication::clipboard()->clear();
    }

    void cleanup()
    {
        fx.reset();
        w = nullptr;
    }

    void typedKeys_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("said");
        const QString lacks = QStringLiteral("нет в кодировке Windows-1251, в которой хранится имя.");
        QTest::newRow("Cyrillic and the signs of the code page")
            << QStringList{ "Ё", "ж", " ", "€", "№", "»" } << QStringLiteral("Ёж €№»") << QString();
        QTest::newRow("a picture character") << QStringList{ "Ё", "ж", "😀" } << QStringLiteral("Ёж")
                                             << QStringLiteral("Не вводится: знака «😀» ") + lacks;
        QTest::newRow("Chinese") << QStringList{ "a", "中", "b" } << QStringLiteral("ab")
                                 << QStringLiteral("Не вводится: знака «中» ") + lacks;
        QTest::newRow("a left-to-right mark")
            << QStringList{ "b", QString(QChar(0x200E)) } << QStringLiteral("b")
            << QStringLiteral("Не вводится: управляющие знаки в имени не хранятся.");
        QTest::newRow("beyond twelve")
            << QStringList(14, QStringLiteral("я")) << QString(12, QChar(0x44F)) << QString();
    }

    // Each key that writes a character the name can hold is taken, up to twelve; one that writes
    // any other is refused and the screen reader told why.
    void typedKeys()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, shown);
        QFETCH(QString, said);
        pex::Edit *field = emptyField();
        for (const QString &key : keys)
            typeKey(field, key);
        QCOMPARE(field->text(), shown);
        QCOMPARE(ui::edit(w, "Edit1")->text(), shown);
        checkShownIsKept(field);
        QCOMPARE(heard(), said);
    }

    void pasted_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("said");
        const QString lacks = QStringLiteral("нет в кодировке Windows-1251, в которой хранится имя.");
        for (const char *how : { "Ctrl+V", "Shift+Insert", "the menu" }) {
            auto row = [how](const char *name) -> QTestData & {
                return QTest::addRow("%s, %s", how, name) << QString::fromLatin1(how);
            };
            row("the code page's characters")
                << QStringLiteral("Ёжик №1 €") << QStringLiteral("Ёжик №1 €") << QString();
            row("some it cannot hold") << QStringLiteral("Ёж😀中文€№") << QStringLiteral("Ёж€№")
                                       << QStringLiteral("Вставлено не всё: знаков «😀中文» ") + lacks;
            row("none it can hold") << QStringLiteral("中文") << QString()
                                    << QStringLiteral("Не вставлено: знаков «中文» ") + lacks;
            row("terminal colours") << QStringLiteral("\x1b[31mRED\x07") << QStringLiteral("[31mRED")
                                    << QStringLiteral(
                                           "Вставлено не всё: управляющие знаки в имени не хранятся.");
            row("a tab and a picture") << QStringLiteral("a\tb😀") << QStringLiteral("ab")
                                       << QStringLiteral("Вставлено не всё: знака «😀» ") + lacks.chopped(1) +
                                              QStringLiteral("; управляющие знаки в имени не хранятся.");
            row("lines") << QStringLiteral("Anna\r\nBoris") << QStringLiteral("Anna") << QString();
            row("beyond twelve") << QStringLiteral("ABCDEFGHIJKLMN") << QStringLiteral("ABCDEFGHIJKL")
                                 << QString();
        }
    }

    // A paste takes the first line's characters that the name can hold, up to twelve, and says what
    // it left out.
    void pasted()
    {
        QFETCH(QString, how);
        QFETCH(QString, clipboard);
        QFETCH(QString, shown);
        QFETCH(QString, said);
        pex::Edit *field = emptyField();
        QApplication::clipboard()->setText(clipboard);
        paste(field, how);
        QCOMPARE(field->text(), shown);
        QCOMPARE(ui::edit(w, "Edit1")->text(), shown);
        checkShownIsKept(field);
        QCOMPARE(heard(), said);
    }

    // A paste of nothing the name can hold leaves the selection as it was.
    void pasteOfNothingKeepsTheSelection()
    {
        pex::Edit *field = ui::edit(w, "Edit3");
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QApplication::clipboard()->setText(QStringLiteral("😀"));
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->text(), QStringLiteral("Player1"));
        QCOMPARE(field->selectedText(), QStringLiteral("Player1"));
        QVERIFY(heard().startsWith(QStringLiteral("Не вставлено: знака «😀»")));
    }

    void inputMethod_data()
    {
        QTest::addColumn<QString>("commit");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("said");
        QTest::newRow("the code page's") << QStringLiteral("Ёж") << QStringLiteral("Ёж") << QString();
        QTest::newRow("some it cannot hold")
            << QStringLiteral("Ёж中") << QStringLiteral("Ёж")
            << QStringLiteral(
                   "Не вводится: знака «中» нет в кодировке Windows-1251, в которой хранится имя.");
        QTest::newRow("none it can hold")
            << QStringLiteral("中文") << QString()
            << QStringLiteral(
                   "Не вводится: знаков «中文» нет в кодировке Windows-1251, в которой хранится имя.");
    }

    // What an input method commits (a composed character, a word of a Chinese input method, a
    // character from the field's menu of control characters) passes the same door.
    void inputMethod()
    {
        QFETCH(QString, commit);
        QFETCH(QString, shown);
        QFETCH(QString, said);
        pex::Edit *field = emptyField();
        QInputMethodEvent composing(QStringLiteral("zhong"), {});
        QApplication::sendEvent(field, &composing);
        QInputMethodEvent committed;
        committed.setCommitString(commit);
        QApplication::sendEvent(field, &committed);
        QCOMPARE(field->text(), shown);
        checkShownIsKept(field);
        QCOMPARE(heard(), said);
    }

    // A name the program sets (data.ini's, twenty characters long) is taken whole, as it was stored.
    void textSetByCodeIsTakenWhole()
    {
        ui::edit(w, "Edit1")->setTextByCode(QStringLiteral("ДвадцатьЗнаковВИмени"));
        QCOMPARE(ui::edit(w, "Edit3")->text(), QStringLiteral("ДвадцатьЗнаковВИмени"));
        QCOMPARE(heard(), QString());
    }
};

QTEST_MAIN(TestNameFields)
#include "tst_namefields.moc"
