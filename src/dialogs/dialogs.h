// The help, authors and preview windows opened from the main window's buttons.
#pragma once

class QWidget;
class QDialog;
class TForm3;
class TAvtoryForm;
// Each exists only while its window is open.
extern TForm3 *Form3;
extern TAvtoryForm *AvtoryForm;

namespace pex
{
// Each opens its window modally over parent and returns when it is closed.
void showHelp(QWidget *parent);
void showAuthors(QWidget *parent);
// The twenty pictures of the set whose media letter is setLetter ('A' to 'E'), each twice.
void showPreview(QWidget *parent, char setLetter);
} // namespace pex
