#pragma once
#include "winapi/errors.h"

#include <QString>

// An HRESULT as Windows tools print it: "0x80070002".
QString hresultText(winapi::HRESULT hr);
