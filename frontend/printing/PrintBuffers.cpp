/*
 * Returns references to the two print buffers held in the program-wide images object.
 */
#include "frontend/printing/PrintBuffers.h"

#include "frontend/core/Images.h"

namespace printline {

TableImage& KitchenTicketBuffer() { return images.ticket_buffer; }
TableImage& BillPrintBuffer() { return images.bill_buffer; }

}  // namespace printline
