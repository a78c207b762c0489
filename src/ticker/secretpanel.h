// The welcome ticker: a panel whose text scrolls upwards, one pixel per step.
#pragma once

#include "platform/controls.h"

#include <QStringList>

class SecretPanel : public pex::Panel
{
    Q_OBJECT
public:
    explicit SecretPanel(QWidget *parent = nullptr);
    void setLines(const QStringList &lines);
    bool Active() const { return m_active; }
    void setActive(bool on);
    int Interval() const { return m_interval; }
    void setInterval(int ms);
    bool Cycled() const { return m_cycled; }
    void setCycled(bool on) { m_cycled = on; }

private:
    QStringList m_lines;
    bool m_active = false;
    bool m_cycled = true;
    int m_interval = 70;
};
