#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The one request a second start of the program sends to the one already
// running: open these layout files. The line "RHEOMARK-OPEN <n>\n", then n
// bytes of UTF-8 paths, each ended by a NUL. The answer is
// OpenRequestAnswer.

// The largest request body taken; a peer sending more is dropped.
constexpr int MaxOpenRequestBytes = 64 * 1024;
// The header line at most: "RHEOMARK-OPEN 65536\n" and some room.
constexpr int MaxOpenRequestHeaderBytes = 32;

inline const QByteArray OpenRequestAnswer = QByteArrayLiteral("OPENED\n");

// The request for these paths; nothing when it would be larger than allowed.
std::optional<QByteArray> EncodeOpenRequest(const QStringList &paths);

enum class RequestState { Incomplete, Complete, Refused };

// Reads a request from the bytes received so far. Refused: not a request of
// this program, too large, not UTF-8, or a path that is not an absolute
// ".gag" path. paths is set only for a complete request.
RequestState DecodeOpenRequest(const QByteArray &bytes, QStringList *paths);
