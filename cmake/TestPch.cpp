// Empty: the target built from this file only makes the precompiled
// GoogleTest and gMock headers of the test programs without Qt (see
// hm_test_pch in Halvemark.cmake).
