/*
 * Runs a callable in a forked child under a seccomp filter that turns every system call except
 * signal return and exit into a SIGSYS. The handler records the call's number in an anonymous
 * shared mapping and makes the call fail with ENOSYS, so the work runs on. The parent polls the
 * child until it exits or the timeout passes, then copies the state, count, numbers and result
 * from the mapping into a Report. The state goes from 0 to 1 once trapping and to 2 when the work
 * returns, or to -1 if the filter could not be set up, which is how the parent tells the endings
 * apart.
 */
#include "SyscallTrap.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <new>

namespace syscalltrap
{
namespace
{
constexpr int maxNumbers = 32;

// Shared between this process and the child.
struct Shared
{
    // volatile so the child's and the handler's writes reach the shared mapping, which the parent
    // reads after the child has ended.
    volatile int state = 0; // 0 not started, 1 trapping, 2 work returned, -1 no filter
    volatile int calls = 0;
    volatile int numbers[maxNumbers] = {};
    volatile long result = 0;
};

Shared* shared = nullptr;

void onSystemCall (int, siginfo_t* info, void* context)
{
    // The handler runs under the filter too, so it only writes memory. Calls beyond maxNumbers are
    // still counted, but their numbers are not kept.
    const int i = shared->calls;
    if (i < maxNumbers)
        shared->numbers[i] = info->si_syscall;
    shared->calls = i + 1;
    // On x86-64 a trapped call is not carried out, and RAX holds its return value, so the work
    // sees the call fail with ENOSYS.
    static_cast<ucontext_t*> (context)->uc_mcontext.gregs[REG_RAX] = -ENOSYS; // refused
}

// Allows only what returning from the signal and ending the process need.
bool installFilter()
{
    // The arch check skips the kill when the arch is x86-64. rt_sigreturn jumps 3, exit_group 2
    // and exit 1, all to the final ALLOW; any other number falls through to TRAP.
    sock_filter filter[] = {
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, arch)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_rt_sigreturn, 3, 0),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_exit_group, 2, 0),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_exit, 1, 0),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_TRAP),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program { (unsigned short) (sizeof (filter) / sizeof (filter[0])), filter };
    // no_new_privs lets an unprivileged process install the filter.
    return prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
           && syscall (SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}
} // namespace

bool supported()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return false;
 #else
    return true;
 #endif
#else
    return true;
#endif
}

Report run (const std::function<long()>& work, int timeoutMilliseconds)
{
    Report report;
    void* memory = mmap (nullptr, sizeof (Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
    {
        report.problem = "no shared memory";
        return report;
    }
    // The handler can only reach the mapping through this global; placement new starts it in state
    // 0.
    shared = new (memory) Shared();

    // Flushed before fork so no buffered output is copied into the child.
    std::fflush (nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        struct sigaction action {};
        action.sa_sigaction = onSystemCall;
        action.sa_flags = SA_SIGINFO;
        sigemptyset (&action.sa_mask);
        // The handler is installed before the filter, since afterwards sigaction itself would be
        // trapped.
        if (sigaction (SIGSYS, &action, nullptr) != 0 || ! installFilter())
        {
            shared->state = -1;
            _exit (1);
        }
        // Set before the work, so a child that dies inside it leaves state 1 and is reported as
        // ending early.
        shared->state = 1;
        const long result = work();
        shared->result = result;
        shared->state = 2;
        _exit (0);
    }

    if (child < 0)
        report.problem = "fork failed";
    else
    {
        int status = 0;
        bool ended = false;
        // waited counts 5 ms sleeps, not elapsed time; a timeout of 5000 allows at most 1000
        // polls.
        for (int waited = 0; waited < timeoutMilliseconds && ! ended; waited += 5)
        {
            ended = waitpid (child, &status, WNOHANG) == child;
            if (! ended)
                usleep (5000);
        }
        if (! ended)
        {
            kill (child, SIGKILL);
            // The blocking wait reaps the killed child.
            waitpid (child, &status, 0);
            report.problem = "the work did not finish in time";
        }
        else if (shared->state == -1)
            report.problem = "seccomp filter refused";
        else if (shared->state != 2)
            report.problem = "the child ended early (status " + std::to_string (status) + ")";
    }

    report.ran = report.problem.empty();
    report.calls = shared->calls;
    // calls may exceed maxNumbers; only the first maxNumbers numbers are copied.
    for (int i = 0; i < report.calls && i < maxNumbers; ++i)
        report.numbers.push_back ((int) shared->numbers[i]);
    report.result = shared->result;
    munmap (memory, sizeof (Shared));
    shared = nullptr;
    return report;
}
} // namespace syscalltrap
