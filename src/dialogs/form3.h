// The help window: the rules of the game under a two-toned title.
#pragma once

#include "platform/widgets/twotone.h"

#include <QDialog>
#include <QPlainTextEdit>

class TForm3 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);

    pex::TwoToneLabel *Label1;
    QPlainTextEdit *Memo1;

    // Escape closes the window, whatever has the focus; other keys go on to the text.
    bool FormKeyDown(int key);

    // The rules as shown, line by line.
    static QStringList helpLines();
};
