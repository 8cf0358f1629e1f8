// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON row readers of the class data. The first byte picks the row type,
// the rest is the JSON text. A row either reads or is refused with
// InvalidDataError; a row that reads writes JSON that reads back to the same
// row and writes the same text again.
#include "data/database/json_rows.h"
#include "data/errors.h"
#include "fuzz_support.h"

using namespace kladdora;

namespace {

template <typename Row> void roundTrip(const Json& json, Row (*read)(const Json&))
{
    Row row;
    try {
        row = read(json);
    } catch (const InvalidDataError&) {
        return;
    }
    const Json written = toJson(row);
    const Row again = read(written);
    FUZZ_CHECK(again == row);
    FUZZ_CHECK(toJson(again).dump() == written.dump());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::useGermanTime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const Json json = Json::parse(data + 1, data + size, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded())
        return 0;
    switch (data[0] % 7) {
    case 0:
        roundTrip(json, schoolClassFromJson);
        break;
    case 1:
        roundTrip(json, studentFromJson);
        break;
    case 2:
        roundTrip(json, subjectFromJson);
        break;
    case 3:
        roundTrip(json, trackFromJson);
        break;
    case 4:
        roundTrip(json, examFromJson);
        break;
    case 5:
        roundTrip(json, gradeEntryFromJson);
        break;
    case 6:
        roundTrip(json, termGradeFromJson);
        break;
    }
    return 0;
}
