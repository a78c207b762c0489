// Transitional, for records.cpp only: lets record entry and the records button open the records
// window through records.cpp's calls until records.cpp calls pex::showRecords of recordswindow.h
// itself. Delete this file then.
#pragma once

#include "platform/process/modal.h"
#include "records/recordswindow.h"

#include <memory>

// What records.cpp asks for: the table and the place to blink. The window is made by showRecords.
struct TForm4 {
    TForm4(bool hardMode, int pictureSet) : hardMode(hardMode), pictureSet(pictureSet) {}
    void Blim(int p) { place = p; }
    bool hardMode;
    int pictureSet;
    int place = 0;
};
inline TForm4 *Form4 = nullptr;

namespace pex
{
template <typename Make> void showModalWindow(TForm4 *&, Make make)
{
    const std::unique_ptr<TForm4> request(make());
    showRecords(nullptr, request->hardMode, request->pictureSet, request->place);
}
} // namespace pex
