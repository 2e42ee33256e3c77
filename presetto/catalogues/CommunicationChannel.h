// The communication channels (e-mail, report, SMS): string records made
// only by class id and kept in memory (the collections offer no file
// operation; no catalogue part holds them). Name is read-only.
//
// Passwords and the PIN are kept in memory only: their elements are
// written empty by the generic writer and they are never logged.
#pragma once

#include "catalogues/FamilyTable.h"

#define PRESETTO_RAS_FIELDS(X)                         \
  X("RASPHONEBOOK", String, RASphonebook, 2, "")       \
  X("RASUSER", String, RASuser, 3, "")                 \
  X("RASPASS", Secret, RASpass, 4, "")                 \
  X("RASDOMAIN", String, RASdomain, 5, "")

#define PRESETTO_EMAILCOMMUNICATIONCHANNEL_FIELDS(X)   \
  PRESETTO_RAS_FIELDS(X)                               \
  X("EMAILSENDER", String, EmailSender, 6, "")         \
  X("EMAILUSER", String, EmailUser, 7, "")             \
  X("EMAILSERVER", String, EmailServer, 8, "")         \
  X("EMAILPASS", Secret, EmailPass, 9, "")

#define PRESETTO_REPORTCOMMUNICATIONCHANNEL_FIELDS(X)  \
  PRESETTO_RAS_FIELDS(X)                               \
  X("FTPUSER", String, FTPuser, 6, "")                 \
  X("FTPPASS", Secret, FTPpass, 7, "")                 \
  X("EMAILSENDER", String, EmailSender, 8, "")         \
  X("EMAILUSER", String, EmailUser, 9, "")             \
  X("EMAILSERVER", String, EmailServer, 10, "")        \
  X("EMAILPASS", Secret, EmailPass, 11, "")            \
  X("EMAILADDRESS", String, EmailAddress, 12, "")

#define PRESETTO_SMSCOMMUNICATIONCHANNEL_FIELDS(X)     \
  X("PORT", String, Port, 2, "")                       \
  X("GSM_MANUFACTURER", String, GSM_Manufacturer, 3, "") \
  X("VERSION", String, Version, 4, "")                 \
  X("INITIALIZATION", String, Initialization, 5, "")   \
  X("PIN", Secret, PIN, 6, "")

namespace presetto {

class CEMailCommunicationChannel
    : public CatalogueEntry<CEMailCommunicationChannel, EMailCommunicationChannel, IZelEMailCommunicationChannel> {
  PRESETTO_FIELDS(PRESETTO_EMAILCOMMUNICATIONCHANNEL_FIELDS)
};
PRESETTO_COLLECTION(EMailCommunicationChannel, "EMAILCOMMUNICATIONCHANNELS", "EMAILCOMMUNICATIONCHANNEL", true);

class CReportCommunicationChannel
    : public CatalogueEntry<CReportCommunicationChannel, ReportCommunicationChannel,
                            IZelReportCommunicationChannel> {
  PRESETTO_FIELDS(PRESETTO_REPORTCOMMUNICATIONCHANNEL_FIELDS)
};
PRESETTO_COLLECTION(ReportCommunicationChannel, "REPORTCOMMUNICATIONCHANNELS", "REPORTCOMMUNICATIONCHANNEL",
                    true);

class CSMSCommunicationChannel
    : public CatalogueEntry<CSMSCommunicationChannel, SMSCommunicationChannel, IZelSMSCommunicationChannel> {
  PRESETTO_FIELDS(PRESETTO_SMSCOMMUNICATIONCHANNEL_FIELDS)
};
PRESETTO_COLLECTION(SMSCommunicationChannel, "SMSCOMMUNICATIONCHANNELS", "SMSCOMMUNICATIONCHANNEL", true);

}  // namespace presetto
