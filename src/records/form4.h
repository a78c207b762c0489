// Transitional, for records.cpp only: lets the main window's records button and record entry open
// the records window through their old calls until they call pex::showRecords() themselves. Delete
// this file together with those two calls.
#pragma once

#include "app/form1.h"
#include "records/recordswindow.h"

// Only the place to blink is kept: the window itself is made by showRecords().
struct TForm4 {
    int place = 0;
    void Blim(int p) { place = p; }
};
inline TForm4 *Form4 = nullptr;

namespace pex
{
template <typename Make> void showModalWindow(TForm4 *&, Make make)
{
    const std::unique_ptr<TForm4> request(make());
    const int set = Form1->nabor->itemIndex();
    const QString table = Form1->skill->item(Form1->HardMode ? 1 : 0)->text() + QStringLiteral(", ") +
                          (set >= 0 ? Form1->nabor->item(set)->text() : Form1->nabor->item(0)->text());
    showRecords(Form1, Form1->HardMode, set, table, request->place);
}
} // namespace pex
