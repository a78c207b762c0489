// The main window's buttons that open the help, authors and preview windows.
#include "app/form1.h"
#include "dialogs/dialogs.h"
#include "game/state.h"

void TForm1::Button5Click()
{
    pex::showAuthors(this);
}

void TForm1::Button6Click()
{
    pex::showHelp(this);
}

void TForm1::Button8Click()
{
    const int set = nabor->itemIndex();
    pex::showPreview(SetLetter, set >= 0 ? nabor->item(set)->text() : QString());
}
