// Fuzz target for the one-line start-up results: the patient ("QVZT PATIENT"), the last
// hematocrit ("QVZT HCT"), the address ("QVZT3 PTADR") and the phones ("QVZT3 PTFONE"), each
// read from the whole input. None throws; closing up the address's empty lines loses no text.
#include "patientrecord.h"
#include "recordfuzz.h"

#include <cstddef>
#include <cstdint>

using recordfuzz::Finding;

namespace {

const char* const kTarget = "fuzz_record_patient";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString line = recordfuzz::ReplyText(data, size);

    const PatientInfo patient = ParsePatient(line);
    if (patient.ServerToday.size() > 8) Finding(kTarget, "the server's date is longer than 8");
    (void)SalutationName(patient.PatientSex, patient.PatientName);

    (void)ParseHct(line);

    const AddressInfo address = ParseAddress(line);
    const QString shown = address.Sadr1 + address.Sadr2 + address.Sadr3 + address.CSZ;
    for (int n = 1; n <= 6; ++n)
        if (!shown.contains(GetPiece(line, '^', n))) Finding(kTarget, "an address piece is lost");

    (void)NewPatientPhoneLine(ParsePhones(line));
    return 0;
}
