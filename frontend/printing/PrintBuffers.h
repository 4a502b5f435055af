#pragma once
// The front end's two program-wide images of printinf.KUV holding the documents being
// built: the kitchen ticket buffer (saved as a job file for a spooler) and the bill
// print buffer (printed at once on this station's bill printer).
class TableImage;

namespace printline {

TableImage& KitchenTicketBuffer();
TableImage& BillPrintBuffer();

}  // namespace printline
