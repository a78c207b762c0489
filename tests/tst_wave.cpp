// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Tests of the wave reader: the format and samples it finds in a wave file, the game's three
// sounds, and a table of damaged and hostile files that it must refuse without a read out of bounds.
#include "platform/media/resources.h"
#include "platform/media/wave.h"
#include "support/riffbytes.h"

#include <QtEndian>
#include <QtTest>

// Any undefined behaviour ends the test in a build with UBSan, instead of a line in the log.
extern "C" const char *__ubsan_default_options()
{
    // The UBSan runtime looks this function up by its exact, unmangled name, which is why it has C
    // linkage.
    return "halt_on_error=1:print_stacktrace=1";
}

using namespace pex;

namespace
{

// Body of a "fmt " chunk, 16 bytes without the chunk header. The defaults give a valid 8-bit mono
// file at 11025 Hz, so a row names only the fields it changes.
QByteArray fmt(quint16 channels = 1, quint32 rate = 11025, quint16 bits = 8, quint16 tag = 1)
{
    // The byte rate is worked out in unsigned 32 bits, so it wraps instead of overflowing when a
    // row passes a rate of 2^32 - 1. For 2 channels, 44100 Hz and 16 bits it is 176400, with a
    // frame of 4 bytes.
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8) +
           le16(quint16(channels * bits / 8)) + le16(bits);
}
QByteArray wave(const QByteArray &chunks)
{
    // The size field counts "WAVE" and the chunks, but not the 8 bytes of "RIFF" and the field
    // itself.
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}
// Samples 0, 1, 2, ... as bytes.
QByteArray ramp(int n)
{
    // The loop below sets each byte, so none stays uninitialized. With n at most 100 here, the
    // values are all different, and a shifted or missing byte shows in a comparison.
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char(i);
    return b;
}

} // namespace

// Qt Test pairs each test slot with the slot of the same name plus "_data", which fills the table,
// and then runs the test once per row. Rename both together, or the test loses its rows.
class TestWave : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsFormatAndSamples_data();
    void readsFormatAndSamples();
    void readsTheGamesSounds_data();
    void readsTheGamesSounds();
    void refusesDamagedFiles_data();
    void refusesDamagedFiles();
};

void TestWave::readsFormatAndSamples_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QByteArray>("samples");
    QTest::newRow("8 bits mono, as the game's sounds")
        << wave(chunk("fmt ", fmt()) + chunk("data", ramp(9))) << 1 << 11025 << 8 << ramp(9);
    QTest::newRow("16 bits stereo") << wave(chunk("fmt ", fmt(2, 44100, 16)) + chunk("data", ramp(16))) << 2
                                    << 44100 << 16 << ramp(16);
    // Two channels of 16 bits make a 4-byte frame, so 10 bytes hold two frames and only the first
    // 8 are expected.
    QTest::newRow("a part frame at the end is left out")
        << wave(chunk("fmt ", fmt(2, 22050, 16)) + chunk("data", ramp(10))) << 2 << 22050 << 16 << ramp(8);
    // RIFF puts a pad byte, not counted in the size, after a chunk of odd length. "INFOabc" (7
    // bytes) and "x" (1 byte) make the reader step over it to find the next chunk.
    QTest::newRow("unknown chunks, odd ones too, are skipped")
        << wave(chunk("LIST", "INFOabc") + chunk("fmt ", fmt()) + chunk("fact", "x") + chunk("data", ramp(3)))
        << 1 << 11025 << 8 << ramp(3);
    QTest::newRow("a longer fmt chunk")
        << wave(chunk("fmt ", fmt() + le16(0)) + chunk("data", ramp(4))) << 1 << 11025 << 8 << ramp(4);
    QTest::newRow("a data chunk longer than the file: what is there")
        << wave(chunk("fmt ", fmt()) + "data" + le32(0x7fffffff) + ramp(5)) << 1 << 11025 << 8 << ramp(5);
    // The length would be -1 as a signed 32-bit number. Of the 7 bytes present, 6 make whole
    // 2-byte frames.
    QTest::newRow("a data chunk of 2^32 - 1 bytes: what is there")
        << wave(chunk("fmt ", fmt(1, 8000, 16)) + "data" + le32(0xffffffff) + ramp(7)) << 1 << 8000 << 16
        << ramp(6);
    QTest::newRow("the RIFF size is not needed")
        << "RIFF" + le32(0) + "WAVE" + chunk("fmt ", fmt()) + chunk("data", ramp(2)) << 1 << 11025 << 8
        << ramp(2);
    // This row and the next accept the limits themselves; refusesDamagedFiles has 999 and 384001,
    // one step outside them.
    QTest::newRow("the lowest rate") << wave(chunk("fmt ", fmt(1, 1000)) + chunk("data", ramp(1))) << 1
                                     << 1000 << 8 << ramp(1);
    QTest::newRow("the highest rate")
        << wave(chunk("fmt ", fmt(1, 384000)) + chunk("data", ramp(1))) << 1 << 384000 << 8 << ramp(1);
    QTest::newRow("the first data chunk counts")
        << wave(chunk("fmt ", fmt()) + chunk("data", "a") + chunk("data", "bc")) << 1 << 11025 << 8
        << QByteArray("a");
}

void TestWave::readsFormatAndSamples()
{
    QFETCH(QByteArray, file);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(int, bits);
    QFETCH(QByteArray, samples);
    // A deep copy of just the file's bytes, without spare room left from joining the pieces, where
    // a memory checker could miss a read past the end. It must outlive w, whose samples point into
    // it.
    const QByteArray exact(file.constData(), file.size());
    const auto w = readWave(exact);
    // QVERIFY returns from the test on failure, so w is not dereferenced below when the file was
    // refused.
    QVERIFY(w);
    QCOMPARE(w->channels, channels);
    QCOMPARE(w->rate, rate);
    QCOMPARE(w->bitsPerSample, bits);
    QCOMPARE(w->frameSize(), channels * bits / 8);
    QCOMPARE(w->samples.toByteArray(), samples);
    // The samples are the file's own bytes, not a copy.
    QVERIFY(w->samples.data() >= exact.constData() &&
            w->samples.data() + w->samples.size() <= exact.constEnd());
}

void TestWave::readsTheGamesSounds_data()
{
    // The expected size is in bytes, which for 8-bit mono is also the number of samples.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("samples");
    QTest::newRow("CLICK") << "CLICK" << 1585;
    QTest::newRow("TADA") << "TADA" << 5089;
    QTest::newRow("FAIL") << "FAIL" << 7498;
}

void TestWave::readsTheGamesSounds()
{
    QFETCH(QString, name);
    QFETCH(int, samples);
    const QByteArray b = res::bytes(QStringLiteral("wave"), name);
    const auto w = readWave(b);
    QVERIFY(w);
    QCOMPARE(w->channels, 1);
    QCOMPARE(w->rate, 11025);
    QCOMPARE(w->bitsPerSample, 8);
    QCOMPARE(w->samples.size(), samples);
    // 12 bytes of RIFF header, 8 + 16 of the "fmt " chunk and 8 of the data chunk's header make
    // 44.
    QCOMPARE(w->samples.data(), b.constData() + 44); // right after the 16-byte "fmt " chunk
}

void TestWave::refusesDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray good = wave(chunk("fmt ", fmt()) + chunk("data", ramp(100)));
    // The undamaged file must be accepted first; otherwise the rows cut from it could be refused
    // for a reason other than their damage.
    QVERIFY(readWave(good));
    QTest::newRow("no bytes") << QByteArray();
    QTest::newRow("not RIFF") << "RIFX" + good.mid(4);
    QTest::newRow("not WAVE") << good.left(8) + "AVI " + good.mid(12);
    QTest::newRow("header only") << good.left(12);
    // The fmt body starts at byte 20, so 10 of its 16 bytes are left. The cut at 36 falls right
    // after it, and the one at 40 leaves the data chunk's name without its size.
    QTest::newRow("cut inside the fmt chunk") << good.left(30);
    QTest::newRow("cut after the fmt chunk") << good.left(36);
    QTest::newRow("cut inside the data chunk's header") << good.left(40);
    QTest::newRow("an empty data chunk") << wave(chunk("fmt ", fmt()) + chunk("data", ""));
    QTest::newRow("less than one frame") << wave(chunk("fmt ", fmt(2, 11025, 16)) + chunk("data", ramp(3)));
    QTest::newRow("data before fmt") << wave(chunk("data", ramp(4)) + chunk("fmt ", fmt()));
    QTest::newRow("no fmt") << wave(chunk("data", ramp(4)));
    QTest::newRow("an fmt chunk of 15 bytes") << wave(chunk("fmt ", fmt().left(15)) + chunk("data", ramp(4)));
    QTest::newRow("an fmt chunk claiming 16 bytes with 15 left") << wave("fmt " + le32(16) + fmt().left(15));
    QTest::newRow("not PCM") << wave(chunk("fmt ", fmt(1, 11025, 8, 3)) + chunk("data", ramp(4)));
    QTest::newRow("no channels") << wave(chunk("fmt ", fmt(0)) + chunk("data", ramp(4)));
    // Six bytes are two whole frames of three channels, so the channel count, not a short data
    // chunk, is what must cause the refusal.
    QTest::newRow("three channels") << wave(chunk("fmt ", fmt(3)) + chunk("data", ramp(6)));
    QTest::newRow("65535 channels") << wave(chunk("fmt ", fmt(65535)) + chunk("data", ramp(6)));
    QTest::newRow("rate 0") << wave(chunk("fmt ", fmt(1, 0)) + chunk("data", ramp(4)));
    QTest::newRow("rate 999") << wave(chunk("fmt ", fmt(1, 999)) + chunk("data", ramp(4)));
    QTest::newRow("rate 384001") << wave(chunk("fmt ", fmt(1, 384001)) + chunk("data", ramp(4)));
    QTest::newRow("rate 2^32 - 1") << wave(chunk("fmt ", fmt(1, 0xffffffff)) + chunk("data", ramp(4)));
    QTest::newRow("12 bits") << wave(chunk("fmt ", fmt(1, 11025, 12)) + chunk("data", ramp(4)));
    // Such a frame would have 0 bytes, so the depth has to be refused before anything is divided
    // by the frame size.
    QTest::newRow("0 bits") << wave(chunk("fmt ", fmt(1, 11025, 0)) + chunk("data", ramp(4)));
    // Catches positions kept in 32 bits: the body starts at byte 20, and 20 + 0xffffffff + 1 pad
    // byte wraps back to 20, just where the valid fmt chunk begins, so the file would be accepted.
    QTest::newRow("a chunk of 2^32 - 1 bytes before fmt")
        << wave("JUNK" + le32(0xffffffff) + chunk("fmt ", fmt()) + chunk("data", ramp(4)));
    // The claimed length takes in the rest of the file, so the data chunk lies inside the fmt
    // chunk and is not to be found. Only a data chunk may be longer than the file.
    QTest::newRow("a data chunk that a damaged fmt chunk hides")
        << wave("fmt " + le32(0x7fffffff) + fmt() + chunk("data", ramp(4)));
    QTest::newRow("garbage") << QByteArray(5000, '\xa5');
}

void TestWave::refusesDamagedFiles()
{
    QFETCH(QByteArray, file);
    const QByteArray exact(file.constData(), file.size());
    QVERIFY(!readWave(exact));
}

QTEST_MAIN(TestWave)
#include "tst_wave.moc"
