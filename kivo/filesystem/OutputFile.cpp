/*
 * Writes files through a descriptor and a memory buffer, and remembers the first error so that
 * later writes and seeks fail as well. Write fills the buffer, Flush hands it to the system, and
 * Close flushes and gives the final verdict, while Abandon, which the destructor runs, drops what
 * is still buffered. CFileOutputStream puts a wxWidgets stream on top of such a file. One
 * process-wide fault plan can make a chosen call fail on purpose.
 */
#include "kivo/filesystem/OutputFile.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kivo/filesystem/SafeWrite.h"

namespace Kivo::FileSystem {

namespace {

constexpr size_t kBufferBytes = 64 * 1024;

struct SFaultPlan {
    std::mutex mutex;
    bool configured = false;
    EWriteFault what = EWriteFault::kWrite;
    int remaining = 0;  // calls until the failing one; 0 when off
    int error = ENOSPC;
};

SFaultPlan& Plan()
{
    // Never freed, so a file closed while statics are being destroyed still finds the plan and its
    // mutex.
    static auto* plan = new SFaultPlan;
    return *plan;
}

// "write:N" or "close:N" from the environment, once.
void ConfigureFromEnvironment(SFaultPlan& plan)
{
    if (plan.configured)
        return;
    plan.configured = true;
    const char* value = std::getenv("VASK_WRITE_FAULT");
    if (!value)
        return;
    const std::string text = value;
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return;
    const std::string kind = text.substr(0, colon);
    // "write:3" gives 3; text that is not a number gives 0 and is rejected below.
    const int nth = std::atoi(text.c_str() + colon + 1);
    if (nth <= 0 || (kind != "write" && kind != "close"))
        return;
    plan.what = kind == "write" ? EWriteFault::kWrite : EWriteFault::kClose;
    plan.remaining = nth;
}

}  // namespace

void FailWriteAt(EWriteFault what, int nth, int error)
{
    SFaultPlan& plan = Plan();
    std::lock_guard<std::mutex> lock(plan.mutex);
    // Marks the environment as read, so a plan set here is not overwritten by the variable later.
    plan.configured = true;
    plan.what = what;
    plan.remaining = nth > 0 ? nth : 0;
    plan.error = error != 0 ? error : ENOSPC;
}

bool WriteFaultDue(EWriteFault what)
{
    SFaultPlan& plan = Plan();
    std::lock_guard<std::mutex> lock(plan.mutex);
    ConfigureFromEnvironment(plan);
    if (plan.remaining == 0 || plan.what != what)
        return false;
    // With 2 remaining, the first matching call leaves 1 and passes, the second reaches 0 and
    // fails. 0 also means off, so later calls pass again.
    if (--plan.remaining != 0)
        return false;
    errno = plan.error;
    return true;
}

COutputFile::~COutputFile()
{
    Abandon();
}

bool COutputFile::Open(const wxString& path)
{
    Abandon();
    m_error = 0;
    m_position = 0;
    m_buffer.clear();
    if (WriteFaultDue(EWriteFault::kOpen))
        return Fail(errno);
    m_fd = ::open(std::string(path.fn_str()).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return m_fd >= 0 || Fail(errno);
}

bool COutputFile::Fail(int error)
{
    // The first error is kept, so the EBADF of a write after a failed open does not hide why the
    // open failed.
    if (m_error == 0)
        m_error = error != 0 ? error : EIO;
    return false;
}

bool COutputFile::Flush()
{
    const char* p = m_buffer.data();
    size_t left = m_buffer.size();
    while (left > 0) {
        // The system may take part of the data: of 100 bytes it may accept 60, and the loop then
        // offers the other 40. m_position follows what was accepted.
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(n == 0 ? EIO : errno);
        p += n;
        left -= size_t(n);
        m_position += n;
    }
    m_buffer.clear();
    return true;
}

bool COutputFile::Write(const void* data, size_t size)
{
    if (m_fd < 0)
        return Fail(EBADF);
    if (m_error != 0)
        return false;
    // Counts calls of Write, not system writes, so a fault can hit data that would only have been
    // buffered.
    if (WriteFaultDue(EWriteFault::kWrite))
        return Fail(errno);
    // 60000 bytes waiting and 10000 new ones exceed 65536, so the old ones go out first; a sum of
    // exactly 65536 still fits.
    if (m_buffer.size() + size > kBufferBytes && !Flush())
        return false;
    const char* bytes = static_cast<const char*>(data);
    // The buffer is empty here, since any waiting byte would have forced the flush above, so
    // assign loses nothing.
    if (size >= kBufferBytes) {
        m_buffer.assign(bytes, bytes + size);
        return Flush();
    }
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
    return true;
}

int64_t COutputFile::Seek(int64_t position)
{
    // Waiting bytes belong at the old position and must be written before the descriptor moves.
    if (m_fd < 0 || m_error != 0 || position < 0 || !Flush())
        return -1;
    const off_t at = ::lseek(m_fd, off_t(position), SEEK_SET);
    if (at < 0) {
        Fail(errno);
        return -1;
    }
    m_position = at;
    return at;
}

int64_t COutputFile::Tell() const
{
    // 65536 bytes written and 100 waiting give 65636.
    return m_fd < 0 ? -1 : m_position + int64_t(m_buffer.size());
}

int64_t COutputFile::Length()
{
    struct stat st;
    if (m_fd < 0 || m_error != 0 || !Flush() || ::fstat(m_fd, &st) != 0)
        return -1;
    return st.st_size;
}

bool COutputFile::Close()
{
    if (m_fd < 0)
        return Fail(EBADF);
    // After an earlier error nothing more is flushed, but the descriptor is still closed below.
    bool ok = m_error == 0 && Flush();
    if (ok && WriteFaultDue(EWriteFault::kClose))
        ok = Fail(errno);
    // The descriptor is gone after close whatever it answers; it is never closed twice.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && ok)
        ok = Fail(errno);
    m_buffer.clear();
    return ok;
}

void COutputFile::Abandon()
{
    // The file stays on disk with whatever was flushed, and m_error is kept for GetErrorText.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_buffer.clear();
}

wxString COutputFile::GetErrorText() const
{
    return m_error == 0 ? wxString() : SystemErrorText(m_error);
}

CFileOutputStream::CFileOutputStream(const wxString& path)
    : m_own(std::make_unique<COutputFile>()), m_file(*m_own)
{
    if (!m_own->Open(path))
        m_lasterror = wxSTREAM_WRITE_ERROR;
}

bool CFileOutputStream::Close()
{
    if (!m_own)
        return IsOk();
    // A repeated Close answers from the recorded state, as COutputFile::Close would fail with
    // EBADF.
    if (!m_own->IsOpen())
        return !m_own->HasFailed();
    if (!m_own->Close())
        m_lasterror = wxSTREAM_WRITE_ERROR;
    return !m_own->HasFailed();
}

wxFileOffset CFileOutputStream::GetLength() const
{
    return m_file.Length();
}

size_t CFileOutputStream::OnSysWrite(const void* buffer, size_t size)
{
    if (!m_file.Write(buffer, size)) {
        m_lasterror = wxSTREAM_WRITE_ERROR;
        return 0;
    }
    return size;
}

wxFileOffset CFileOutputStream::OnSysSeek(wxFileOffset pos, wxSeekMode mode)
{
    // From the start the base stays 0; from the end, a length of 500 and pos -20 seek to 480. A
    // failed Tell or Length gives -1 and is caught below.
    int64_t base = 0;
    if (mode == wxFromCurrent)
        base = m_file.Tell();
    else if (mode == wxFromEnd)
        base = m_file.Length();
    if (base < 0)
        return wxInvalidOffset;
    const int64_t at = m_file.Seek(base + pos);
    return at < 0 ? wxInvalidOffset : wxFileOffset(at);
}

wxFileOffset CFileOutputStream::OnSysTell() const
{
    const int64_t at = m_file.Tell();
    return at < 0 ? wxInvalidOffset : wxFileOffset(at);
}

}  // namespace Kivo::FileSystem
