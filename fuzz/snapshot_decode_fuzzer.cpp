// SPDX-License-Identifier: GPL-3.0-or-later
// Checkpoint payloads as ClassSnapshot::decode reads them. Any text either
// decodes or is refused with InvalidDataError or UnsupportedFormatError; a
// decoded snapshot encodes to a payload that decodes to the same snapshot and
// encodes to the same text again.
#include "data/checkpoints/class_snapshot.h"
#include "data/errors.h"
#include "fuzz_support.h"

using namespace kladdora;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::useGermanTime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    ClassSnapshot snapshot;
    try {
        snapshot = ClassSnapshot::decode(text);
    } catch (const InvalidDataError&) {
        return 0;
    } catch (const UnsupportedFormatError&) {
        return 0;
    }
    const QString payload = snapshot.encode();
    const ClassSnapshot again = ClassSnapshot::decode(payload);
    FUZZ_CHECK(again == snapshot);
    FUZZ_CHECK(again.encode() == payload);
    return 0;
}
