// The preview window: the twenty pictures of one picture set, each twice and beside its twin, in the
// board's geometry, so that the players can look at a set before they play it.
#pragma once

#include <QDialog>

#include <array>

namespace pex
{

class Image;

class PreviewWindow : public QDialog
{
    Q_OBJECT
public:
    // The set by its letter ('A' to 'E') and by the name its choice has in the main window. Raises
    // "Resource %s not found" for a picture that cannot be loaded.
    PreviewWindow(char setLetter, const QString &setName, QWidget *parent = nullptr);

    // The picture of place 1 to 40, as the board numbers its places.
    Image *picture(int place) const { return pictures.at(place - 1); }
    // The picture (1 to 20) a screen reader is on; 0 before the window has had the focus.
    int readingPicture() const { return reading; }

protected:
    void paintEvent(QPaintEvent *e) override;
    bool event(QEvent *e) override;

private:
    // Escape closes the window; arrows, Tab, Home and End go from picture to picture; any other key
    // does nothing.
    bool keyDown(int key);
    void readPicture(int number, bool byKeyboard);

    std::array<Image *, 40> pictures{};
    QString setName;
    int reading = 0;
    // The mark round the picture being read shows only once the keyboard has moved it: a player
    // who only looks sees the window as it always was.
    bool markShown = false;
};

} // namespace pex
