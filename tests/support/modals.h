// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Modal windows in tests: the one way a test gets inside a window the game shows modally.
//
// A watcher sees each modal window as it is shown and runs the test's body from that window's own
// modal loop, at once (no polling, and on the virtual clock at the very moment the window opened).
// Whatever the body leaves open is closed right after it, so that a failing check cannot hang the
// test in the modal loop; the test then sees leftOpen().
//
// The game's windows must be application-modal. One that is shown otherwise fails the running test
// at once, the moment it is shown (QTest's failure, so QEXPECT_FAIL applies), and is closed: a test
// never waits for a modal loop that will not come.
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
    void setBody(Body body) { body_ = std::move(body); }

    // How many windows have opened, and their names (objectName), in order.
    int opened() const { return int(names_.size()); }
    bool ran() const { return opened() > 0; }
    QStringList names() const { return names_; }
    // A window was still open after the body and had to be closed here.
    bool leftOpen() const { return leftOpen_; }
    // The game's windows that were shown without being application-modal, by name; each failed the
    // test when it was shown.
    QStringList notModal() const { return notModal_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Whether this watcher takes the window; the error boxes belong to ErrorBoxWatcher.
    virtual bool takes(QWidget *window) const;
    virtual void handle(QWidget *window);

private:
    Body body_;
    QStringList names_;
    QStringList notModal_;
    bool leftOpen_ = false;
};

// Reads the standard error boxes a test provokes, as a user would: their text, then OK.
class ErrorBoxWatcher : public ModalWatcher
{
public:
    ErrorBoxWatcher() = default;
    // Texts of the boxes seen so far, in order; each box has been closed with OK.
    QStringList texts() const { return texts_; }
    // Captions of the boxes seen so far.
    QStringList captions() const { return captions_; }
    void clear()
    {
        texts_.clear();
        captions_.clear();
    }

protected:
    bool takes(QWidget *window) const override;
    void handle(QWidget *window) override;

private:
    QStringList texts_;
    QStringList captions_;
};
