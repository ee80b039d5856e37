// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The files a test lays out and looks into. A file that cannot be read or written fails the test
// where it happens, naming the file, rather than showing up later as a puzzling empty value.
namespace testsupport {

// The whole content of a file; empty, and the test failed, when it cannot be read.
QByteArray fileBytes(const QString& path);

// Makes the file's folder and writes bytes as its whole content; the test fails when it cannot.
void writeFile(const QString& path, QByteArrayView bytes);

} // namespace testsupport
