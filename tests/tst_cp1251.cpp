// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Windows-1251: every byte against Qt's own converter, and what happens to characters it cannot hold.
#include "platform/files/cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

// Checks the project's Windows-1251 conversion in both directions. The reference tests go through
// the byte values one at a time and compare with Qt's converter. The round trip needs only the
// project's own two functions, and the table of strings fixes what encoding gives for characters
// the code page lacks.
class TestCp1251 : public QObject
{
    Q_OBJECT

    // Qt's ICU-backed converter is the reference; without it there is nothing to compare against.
    static QStringDecoder oracleDecoder() { return QStringDecoder("windows-1251"); }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip raised in initTestCase skips the whole class, so the round trip and the string
        // table don't run either.
        if (!oracleDecoder().isValid())
            QSKIP("this Qt has no windows-1251 converter to compare with");
    }

    void everyByteDecodesAsTheReference()
    {
        for (int b = 0; b < 256; ++b) {
            const QByteArray one(1, char(b));
            // A decoder keeps state between calls, so each byte gets a new one and no result
            // depends on the byte before.
            QStringDecoder oracle = oracleDecoder();
            const QString expected = oracle.decode(one);
            // Guards the at(0) in the failure message below.
            QCOMPARE(expected.size(), 1);
            const QString ours = pex::fromCp1251(one);
            if (ours != expected)
                QFAIL(qPrintable(QStringLiteral("byte 0x%1: ours U+%2, reference U+%3")
                                     .arg(b, 2, 16, QLatin1Char('0'))
                                     .arg(ours.isEmpty() ? 0 : ours.at(0).unicode(), 4, 16, QLatin1Char('0'))
                                     .arg(expected.at(0).unicode(), 4, 16, QLatin1Char('0'))));
        }
    }

    void everyByteSurvivesARoundTrip()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        // Equality after the return trip also proves that no two bytes decode to the same
        // character, unassigned ones included.
        const QString text = pex::fromCp1251(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(pex::toCp1251(text), all);
    }

    void encodesAsTheReference()
    {
        // Every character the reference can encode, ours encodes to the same byte.
        QStringDecoder oracle = oracleDecoder();
        for (int b = 0; b < 256; ++b) {
            const QString ch = oracle.decode(QByteArray(1, char(b)));
            // A byte the reference can't decode gives no character to encode.
            if (ch == QString(QChar::ReplacementCharacter))
                continue;
            // The error flag stays set once raised, so a shared encoder would make later
            // characters be skipped too.
            QStringEncoder enc("windows-1251");
            const QByteArray expected = enc.encode(ch);
            if (enc.hasError() || expected.size() != 1)
                continue;
            QCOMPARE(pex::toCp1251(ch), expected);
        }
    }

    void unknownCharactersBecomeQuestionMarks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QStringLiteral("Player1") << QByteArray("Player1");
        QTest::newRow("cyrillic") << QStringLiteral("Ёжик Щ") << QByteArray("\xA8\xE6\xE8\xEA \xD9");
        QTest::newRow("euro and dash") << QStringLiteral("€–№") << QByteArray("\x88\x96\xB9");
        QTest::newRow("latin with diaeresis") << QStringLiteral("Zoë") << QByteArray("Zo?");
        QTest::newRow("chinese") << QStringLiteral("中文") << QByteArray("??");
        // The emoji is two UTF-16 units, a surrogate pair, yet must give one question mark, not
        // two.
        QTest::newRow("emoji is one character") << QStringLiteral("a😀b") << QByteArray("a?b");
        // Half a pair counts as one unknown character and must not swallow the x after it.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QLatin1Char('x') << QByteArray("?x");
        QTest::newRow("empty") << QString() << QByteArray();
    }

    void unknownCharactersBecomeQuestionMarks()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(pex::toCp1251(text), bytes);
    }
};

QTEST_GUILESS_MAIN(TestCp1251)
#include "tst_cp1251.moc"
