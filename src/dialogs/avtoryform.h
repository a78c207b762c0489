// The authors window: who made the game, its name and version, and a small dancing skeleton.
#pragma once

#include "platform/widgets/animate.h"
#include "platform/widgets/controls.h"

#include <QDialog>
#include <QPushButton>

class TAvtoryForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAvtoryForm(QWidget *parent = nullptr);

    // Credit lines and, below each, the roles of that contributor.
    pex::Label *Label1, *Label21, *Label28, *Label2;
    pex::Label *Label4, *Label6, *Label29, *Label3;
    pex::Label *Label12, *Label13; // product name and version
    QPushButton *Button1;
    pex::Animate *a1;

    // Opens the clip and starts it; a clip that cannot be opened raises "Cannot open AVI".
    void FormCreate();
    // Escape closes the window, whatever has the focus; other keys go on to the button.
    bool FormKeyDown(int key);
};
