// The help, authors and preview windows opened from the main window's buttons, and what they share.
#pragma once

#include <QObject>
#include <QWidget>
#include <functional>

class QDialog;
class TForm3;
class TAvtoryForm;

// Each exists only while its window is open.
extern TForm3 *Form3;
extern TAvtoryForm *AvtoryForm;
extern QDialog *PreviewForm;

namespace dialogs
{

// Lets a window see every key pressed in it before the control that has the focus does, so that
// Escape closes it whatever holds the focus. The handler returns true when it has used the key up.
// Watches the window and the widgets on it when installed.
class KeyPreview : public QObject
{
public:
    KeyPreview(QWidget *window, std::function<bool(int key)> handler);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool(int)> m_handler;
};

} // namespace dialogs
