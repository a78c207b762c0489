// Records: loading at start-up, entering a result, the records button. (Placeholder.)
#include "app/form1.h"

void TForm1::LoadScores() {}
void TForm1::CheckRecord() {}
void TForm1::Button10Click() {}
