// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The standard error box and the handler guard.
#include "platform/process/errors.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace pex
{

Error::Error(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QChar('.'))
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(const QString &message)
{
    const QString caption = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    QMessageBox box(QMessageBox::Critical, caption, errorBoxText(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool guard(const std::function<void()> &fn)
{
    try {
        fn();
        return true;
    } catch (const Error &e) {
        showErrorBox(e.text());
    } catch (const std::exception &e) {
        showErrorBox(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace pex
