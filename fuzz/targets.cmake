# Libraries each fuzz target links: set(HM_FUZZ_LIBS_<name> ...).
set(HM_FUZZ_LIBS_xml_read corelet)
set(HM_FUZZ_LIBS_evaluator corelet)
set(HM_FUZZ_LIBS_presetto_part presetto_core)
set(HM_FUZZ_LIBS_project_read quadrel_core)
set(HM_FUZZ_LIBS_addressbook_read addressbook_records_kontakta)
set(HM_FUZZ_LIBS_vcard_read postelle_contacts)
