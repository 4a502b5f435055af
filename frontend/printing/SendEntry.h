#pragma once
// The send pipeline as the ordering screen reaches it: order lines uploaded to the
// room's files, kitchen tickets, summary tickets and the send states copied back
// (CProc::UploadNewLines, PrintKitchenOrders, PrintKitchenSummary, SyncSentStates).

// True when this installation carries the pipeline. Until it does, the call shows the
// not-installed prompt once and the caller sends nothing.
bool SendPipelineInstalled();
