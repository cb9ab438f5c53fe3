#pragma once
// The host's request objects, a header per family. varnhost answers the plug-in through them, and the tests use
// the same objects to record every call the plug-in makes (pass a CallLog) and to feed it crafted answers (set
// the public fields).
#include "HostAcknowledgedRequests.h"
#include "HostFormat.h"
#include "HostMessageSink.h"
#include "HostPlugInInfo.h"
#include "HostReadRequests.h"
#include "HostSettingsRequests.h"
#include "HostWriteRequests.h"
#include "MetadataBlocks.h"
#include "Recorder.h"
