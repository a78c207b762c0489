// The buttons that open the help, authors and preview windows. (Placeholder.)
#include "app/form1.h"

void TForm1::Button5Click() {}
void TForm1::Button6Click() {}
void TForm1::Button8Click() {}
void TForm1::PreviewClick() {}
void TForm1::PreviewKeyDown(int) {}
