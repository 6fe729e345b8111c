/*
 * Maps libusb return codes and transfer statuses into one number space and turns a number from
 * that space back into text. A code without an errno match keeps its libusb value under
 * kLibusbErrorFlag, and LibusbSystemText tests that bit to choose between the two text sources.
 */
#include <cerrno>
#include <cstring>

#include <libusb.h>

#include "kivo/usb/libusb/LibusbBackend.h"
#include "kivo/usb/libusb/LibusbErrors.h"

namespace Kivo::USB {

uint32_t SystemErrorOf(int libusbError)
{
    switch (libusbError) {
    case LIBUSB_ERROR_IO: return EIO;
    case LIBUSB_ERROR_INVALID_PARAM: return EINVAL;
    case LIBUSB_ERROR_ACCESS: return EACCES;
    case LIBUSB_ERROR_NO_DEVICE: return ENODEV;
    case LIBUSB_ERROR_NOT_FOUND: return ENOENT;
    case LIBUSB_ERROR_BUSY: return EBUSY;
    case LIBUSB_ERROR_TIMEOUT: return ETIMEDOUT;
    case LIBUSB_ERROR_OVERFLOW: return EOVERFLOW;
    case LIBUSB_ERROR_PIPE: return EPIPE;
    case LIBUSB_ERROR_INTERRUPTED: return EINTR;
    case LIBUSB_ERROR_NO_MEM: return ENOMEM;
    case LIBUSB_ERROR_NOT_SUPPORTED: return EOPNOTSUPP;
    // LIBUSB_ERROR_OTHER (-99) becomes 0x40000063. Success (0) also lands here and gives the bare
    // flag, so pass failures only.
    default: return kLibusbErrorFlag | static_cast<uint32_t>(-libusbError & 0xFFFF);
    }
}

uint32_t SystemErrorOfStatus(int status)
{
    switch (status) {
    case LIBUSB_TRANSFER_ERROR: return EIO;
    case LIBUSB_TRANSFER_TIMED_OUT: return ETIMEDOUT;
    case LIBUSB_TRANSFER_CANCELLED: return ECANCELED;
    case LIBUSB_TRANSFER_STALL: return EPIPE;
    case LIBUSB_TRANSFER_NO_DEVICE: return ENODEV;
    case LIBUSB_TRANSFER_OVERFLOW: return EOVERFLOW;
    default: return 0;
    }
}

std::string LibusbSystemText(uint32_t systemError)
{
    if (systemError & kLibusbErrorFlag)
        return libusb_error_name(-static_cast<int>(systemError & 0xFFFF));
    char buffer[256] = {};
    // The returned pointer counts, not buffer: the GNU strerror_r may answer a static string and
    // leave buffer untouched.
    const char* text = strerror_r(static_cast<int>(systemError), buffer, sizeof buffer);
    return text ? text : "";
}

}  // namespace Kivo::USB
