// Reads the standard error boxes a test provokes, as a user would: their text, then OK.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class ErrorBoxWatcher : public QObject {
public:
    ErrorBoxWatcher();
    // Texts of the boxes seen so far, in order; each box has been closed with OK.
    QStringList texts() const { return m_texts; }
    // Captions of the boxes seen so far.
    QStringList captions() const { return m_captions; }
    void clear()
    {
        m_texts.clear();
        m_captions.clear();
    }

private:
    void poll();
    QTimer m_timer;
    QStringList m_texts;
    QStringList m_captions;
};
