/*
 * Keeps the one shared host object, created on the first call.
 */
#include "recordhost.h"

TRecordHost& RecordHost() {
    static TRecordHost host;
    return host;
}
