#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The clinic's parameters as "QVZTSET GET" returns them: three caret lines, read by name.
class SiteParameters {
public:
    SiteParameters() = default;
    // Reads every named piece. When the first line is "0" or empty (a failed call gives no
    // lines) the clinic has no parameters: Configured() is false and every value keeps its
    // default.
    static SiteParameters FromLines(const QStringList& lines);

    bool Configured() const { return m_configured; }

    // Line 1.
    QString ClinicName;
    QString IntakeNoteTitle;
    QString InterimNoteTitle;
    QString DischargeNoteTitle;
    QString SimplePhoneVisitCode;
    QString SubsequentOfficeVisitCode;
    QString ComplexPhoneVisitCode;
    QString OrientationClassVisitCode;
    QString InitialOfficeVisitCode;
    int ConsultSwitch = 999; // 999 when empty or not a number; 1 turns consult linkage on
    QString EncounterSwitch; // "1" when encounters are filed
    QString LetterVisitCode;
    QString SiteAddress1, SiteAddress2, SiteAddress3;

    // Line 2.
    QString LetterSignatureName;
    QString LetterSignatureTitle;
    QString LetterClinicName;
    QString LetterPhone, LetterFax;
    QString LetterHeading;
    double DefaultPillStrength = 5; // milligrams; 5 when empty or not a number
    QString DefaultPillStrengthText = QStringLiteral("5");
    QString DrawTimeMode = QStringLiteral("0"); // "0" when empty
    QString TollFreePhone;

    // Line 3.
    QString ClinicLocation, TelephoneLocation, NoEncounterLocation;
    QString InrOrderItem, CbcOrderItem; // empty when the server gives "0"
    QString EncounterParameter;
    QString ConsultService; // only when the consult switch is 1
    QString ReportFolder;
    QString AutoPrimaryIndicationCode;
    QString AutoPrimaryIndicationText;

    bool EncountersFiled() const { return EncounterSwitch == QLatin1String("1"); }
    bool AppointmentTimesOn() const { return DrawTimeMode == QLatin1String("1"); }
    bool ConsultLinkageOn() const { return ConsultSwitch == 1; }
    bool HasAutoPrimaryIndication() const { return !AutoPrimaryIndicationCode.isEmpty(); }
    // The caption of the header's indication label and of the encounter group's ICD label.
    QString IndicationCaption() const;
    QString IcdCaption() const;

private:
    bool m_configured = false;
};

inline constexpr const char* kSiteNotConfiguredText =
    "Kalvera Parameters must be set prior to using this program.";
inline constexpr const char* kConfigurationRequiredTitle = "Configuration Required";
inline constexpr const char* kIndicationsCorruptText =
    "QVZT INDICATIONS FOR CARE Parameter is corrupt.\r\nContact Vekto.";

// "QVZTSET GETCLINS": the first line "0" means the package is not configured.
struct ClinicList {
    bool configured = false;
    QStringList items;      // "name^id", the header line removed
    QString singleClinicId; // piece 2 of the only item when there is exactly one
};
ClinicList ParseClinics(const QStringList& lines);

// "QVZTSET INDICS": the indication items ("text^code") with the automatic primary indication
// left out and "Other" last; nullopt when the first line is "0" or there is no indication at
// all (the list is corrupt or missing and the design-time items stay).
std::optional<QStringList> BuildIndications(const QStringList& lines,
                                            const QString& autoPrimaryCode);

// The clinic the statistics and the header update name: the first ";" part of the identifier.
QString StatisticsClinic(const QString& clinicId);
