#pragma once
// The temporary bill's print-line records, built in the bill print buffer from the
// current-room images as last computed.
class CProc;

namespace tempbill {

void Build(CProc& proc);

}  // namespace tempbill
