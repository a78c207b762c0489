// The welcome ticker.
#include "ticker/secretpanel.h"

SecretPanel::SecretPanel(QWidget *parent) : pex::Panel(parent)
{
    setColor(pex::colors::clBlack);
}

void SecretPanel::setLines(const QStringList &lines)
{
    m_lines = lines;
}

void SecretPanel::setActive(bool on)
{
    m_active = on;
}

void SecretPanel::setInterval(int ms)
{
    m_interval = ms;
}
