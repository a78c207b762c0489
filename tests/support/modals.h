// Modal windows in tests: the one way a test gets inside a window the game shows modally.
//
// A watcher sees each modal window as it is shown and runs the test's body from that window's own
// modal loop, at once (no polling, and on the virtual clock at the very moment the window opened).
// Whatever the body leaves open is closed right after it, so that a failing check cannot hang the
// test in the modal loop; the test then sees leftOpen().
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class ModalWatcher : public QObject
{
public:
    using Body = std::function<void(QWidget *window)>;
    // Watches the game's windows (records, help, authors, preview); error boxes are left to an
    // ErrorBoxWatcher. Without a body each window is closed as soon as it opens.
    explicit ModalWatcher(Body body = {});
    ~ModalWatcher() override;
    void setBody(Body body) { m_body = std::move(body); }

    // How many windows have opened, and their names (objectName), in order.
    int opened() const { return int(m_names.size()); }
    bool ran() const { return opened() > 0; }
    QStringList names() const { return m_names; }
    // A window was still open after the body and had to be closed here.
    bool leftOpen() const { return m_leftOpen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Whether this watcher takes the window; the error boxes belong to ErrorBoxWatcher.
    virtual bool takes(QWidget *window) const;
    virtual void handle(QWidget *window);

private:
    Body m_body;
    QStringList m_names;
    bool m_leftOpen = false;
};

// Reads the standard error boxes a test provokes, as a user would: their text, then OK.
class ErrorBoxWatcher : public ModalWatcher
{
public:
    ErrorBoxWatcher() = default;
    // Texts of the boxes seen so far, in order; each box has been closed with OK.
    QStringList texts() const { return m_texts; }
    // Captions of the boxes seen so far.
    QStringList captions() const { return m_captions; }
    void clear()
    {
        m_texts.clear();
        m_captions.clear();
    }

protected:
    bool takes(QWidget *window) const override;
    void handle(QWidget *window) override;

private:
    QStringList m_texts;
    QStringList m_captions;
};
