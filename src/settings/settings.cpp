// The settings handlers of the main window. (Placeholder: applies the settings without storing them.)
#include "app/form1.h"
#include "game/state.h"

void TForm1::ReadSettings() {}
void TForm1::skillClick()
{
    HardMode = skill->itemIndex() != 0;
}
void TForm1::RadioButton1Click()
{
    PlayerCount = 1;
    Edit1->setEnabled(false);
    Edit2->setEnabled(false);
    Edit3->setEnabled(true);
}
void TForm1::RadioButton2Click()
{
    PlayerCount = 2;
    Edit1->setEnabled(true);
    Edit2->setEnabled(true);
    Edit3->setEnabled(false);
}
void TForm1::Edit1Change()
{
    Edit3->setTextByCode(Edit1->text());
}
void TForm1::Edit2Change() {}
void TForm1::Edit3Change()
{
    Edit1->setTextByCode(Edit3->text());
}
void TForm1::naborClick()
{
    static const char letters[] = { 'A', 'D', 'C', 'B', 'E' };
    const int i = nabor->itemIndex();
    if (i >= 0 && i <= 4)
        SetLetter = letters[i];
}
