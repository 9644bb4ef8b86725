#pragma once

#include "models/sites/worker_profile.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

namespace veltaro {

// Text rules of the worker-profile screen: resident number, phone, set key, QR file.
namespace WorkerProfileFormat {

// Only the ASCII digits of a text.
QString residentDigits(const QString& text);
// "123456" stays; more digits give the first six, "-", and at most seven more.
QString formatResident(const QString& text);
// The birth date a resident number carries (its 7th digit gives the century), or none.
std::optional<QDate> residentToBirth(const QString& digits);
// "900101-1******": six digits, "-", the seventh and six asterisks; fewer than 7 digits unmasked.
QString maskResident(const QString& stored);
// Digits only, at most 11: 3, 3-4 ... 3-4-4.
QString formatPhone(const QString& text);

// "yyyy-MM-dd  ·  kind [제n호]  ·  문서 n".
QString setKeyLabel(const WorkerProfile& profile);
// "제n호 · name", the special-work dropdown entry.
QString specialWorkEntry(int no);

// The site name without \ / : * ? " < > | and surrounding blanks ("현장" when nothing is
// left) + " 근로자등록QR.png".
QString regQrFileName(const QString& siteName);
// The registration QR (level M) on a white 720 x 720 canvas with a 4-module margin, as PNG.
QByteArray regQrPng(const QString& url);
constexpr int regQrPngSide = 720;

} // namespace WorkerProfileFormat

} // namespace veltaro
