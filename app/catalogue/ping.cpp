#include "catalogue/ping.h"

Ping::Ping(QObject* parent) : QObject(parent)
{
    samples.reserve(MaxSamples);
}

void Ping::addSample(int milliseconds)
{
    if (samples.size() >= MaxSamples)
        samples.removeFirst();
    samples.append(milliseconds);
    emit pingChanged();
    if (m_hook)
        m_hook(m_hookContext);
}

quint32 Ping::sum() const
{
    quint32 s = 0;
    for (qint32 v : samples)
        s += static_cast<quint32>(v);
    return s;
}

quint32 Ping::mean() const
{
    return samples.isEmpty() ? 0 : sum() / static_cast<quint32>(samples.size());
}

int Ping::average() const
{
    return samples.isEmpty() ? 1 : static_cast<int>(mean());
}

// Samples compare as unsigned numbers; the first of equal ones counts.
int Ping::extreme(bool largest) const
{
    if (samples.isEmpty())
        return 0;
    quint32 m = static_cast<quint32>(samples.first());
    for (qint32 v : samples)
        m = largest ? qMax(m, static_cast<quint32>(v)) : qMin(m, static_cast<quint32>(v));
    return static_cast<int>(m);
}

int Ping::minimum() const
{
    return extreme(false);
}

int Ping::maximum() const
{
    return extreme(true);
}

int Ping::signal() const
{
    if (samples.isEmpty())
        return 3;
    const quint32 m = mean();
    // Loopback and nearby servers answer in under a millisecond, which the echo reports as 0 ms:
    // that is an answer, the best there is, not a dead server.
    if (m <= 20)
        return 3;
    if (m <= 60)
        return 2;
    return 1;
}

double Ping::speed() const
{
    const quint32 s = sum();
    if (s == 0)
        return 0.0;
    return static_cast<double>(static_cast<quint32>(samples.size()) * 32u / s);
}
