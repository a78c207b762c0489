// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target for the clip: any bytes opened in the animation control, as the authors window opens
// its clip, with every frame decoded, keyed and one of them drawn.
//
// Checks, beside what the sanitizers see, that the reader and the control agree: a clip the reader
// takes opens with all its frames, each of the clip's size, within the limits of the control
// (1 to 4096 pixels a side, 1 to 10000 frames, 10 ms to 60 s a frame); anything else raises
// "Cannot open AVI" and leaves the control without a clip.
#include "check.h"
#include "platform/widgets/animate.h"
#include "platform/process/errors.h"

#include <QApplication>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

using namespace pex;

namespace
{
Animate *control;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    static QWidget window;
    control = new Animate(&window);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto clip = readAvi(bytes);
    if (clip) {
        check(!clip->frames.isEmpty() && clip->frames.size() <= 10000);
        check(clip->frameSize.width() >= 1 && clip->frameSize.width() <= 4096);
        check(clip->frameSize.height() >= 1 && clip->frameSize.height() <= 4096);
        for (const QImage &f : clip->frames)
            check(f.size() == clip->frameSize && f.format() == QImage::Format_RGB32);
    }
    try {
        control->open(bytes);
        check(clip.has_value());
        check(control->isOpen() && control->frameCount() == clip->frames.size());
        check(control->size() == clip->frameSize && control->currentFrame() == 1);
        check(control->frameIntervalMs() >= 10 && control->frameIntervalMs() <= 60000);
        control->play(1, control->frameCount(), 0);
        control->step();
        QImage shot(control->size(), QImage::Format_ARGB32_Premultiplied);
        control->render(&shot);
        control->stop();
    } catch (const Error &e) {
        check(!clip.has_value() && e.text() == QLatin1String("Cannot open AVI"));
        check(!control->isOpen() && control->currentFrame() == 0);
    }
    return 0;
}
