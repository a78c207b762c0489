// The help, authors and preview windows opened from the main window's buttons.
#pragma once

class QDialog;
class TForm3;
class TAvtoryForm;

// Each exists only while its window is open.
extern TForm3 *Form3;
extern TAvtoryForm *AvtoryForm;
extern QDialog *PreviewForm;
