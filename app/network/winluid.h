#pragma once
#include <QString>

// An interface LUID for the logs: the interface type name and the LUID's index ("ethernet-3").
QString luidText(quint64 luid);
