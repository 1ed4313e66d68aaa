/* The interface between the archive component and its two engine libraries:
 * the add and extract parameter blocks, their per-file entries, the callback
 * record, and the entries each library exports. Plain C, shared by both sides.
 *
 * Every field is a 32-bit little-endian value unless noted; a flag is -1 for
 * true and 0 for false; a text is the address of a NUL-terminated 8-bit string
 * that stays valid for the whole run. On 32-bit x86 the layouts are fixed byte
 * for byte (checked below); on 64-bit targets the address fields widen to
 * pointers and nothing else changes. Reserved fields stay 0. */
#ifndef QVN_ENGINE_ABI_H
#define QVN_ENGINE_ABI_H

#include <stdint.h>

#if defined(__i386__)
#define QVN_STDCALL __attribute__((stdcall))
#else
#define QVN_STDCALL
#endif

/* What marks a library's entries for export: on Windows the libraries'
 * module-definition files name them instead, undecorated. */
#if defined(_WIN32)
#define QVN_ENGINE_EXPORT
#else
#define QVN_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
    QVN_ENGINE_BLOCK_VERSION = 160, /* the version field every block carries */
    QVN_ENGINE_BLOCK_CHECK = 7,     /* the check field at the end of every block */
    QVN_ENGINE_MIN_VERSION = 160    /* the lowest library version the component accepts */
};

/* Message codes of the callback record. */
enum {
    QVN_MSG_BEGIN_FILE = 1,  /* text: entry name as stored; value: its size */
    QVN_MSG_PROGRESS = 2,    /* value: bytes processed since the previous message 2 */
    QVN_MSG_END_BATCH = 3,
    QVN_MSG_TRACE = 4,       /* text: a human-readable trace line */
    QVN_MSG_BATCH_COUNT = 5, /* value: files in the batch */
    QVN_MSG_BATCH_SIZE = 6,  /* value: their total bytes */
    QVN_MSG_PASSWORD = 8,    /* value: tries left (3 first); text: entry name */
    QVN_MSG_DAMAGED = 9,     /* text: entry name; answer in flags: 1 = extract anyway */
    QVN_MSG_OVERWRITE = 10,  /* text: file name; flags bit 0: the file on disk is older */
    QVN_MSG_SKIPPED = 11,    /* value: skip code in the low byte, its detail above it; text: name */
    QVN_MSG_RUN_FAILED = 12  /* text: why the whole run failed; value: errno, or 0 */
};

/* A run that fails as a whole (the archive not understood or refused, a full
 * disk, the 2 GiB limit reached, an unusable block) says why in one message
 * QVN_MSG_RUN_FAILED, the last of the run, and its run entry returns
 * QVN_RUN_FAILED, a negative result: a caller that reads no message 12 still
 * sees an error, never "nothing changed". The archive is then as it was
 * before the run. A run stopped by the callback's answer sends no such
 * message, and its result is not negative.
 *
 * An add run never writes the archive in place: it writes the new archive
 * beside it, in the same folder, and renames it over the old one once it is
 * complete. The component relies on it: it keeps the old archive as a second
 * name of the same file and puts it back by a rename. Right before that
 * rename the run checks that the archive is still the file it read (the same
 * file, of the same size): one that another program replaced or changed
 * meanwhile is left as that program made it, and the run fails. */

/* While an add runs, its caller holds a lock file beside the archive, named
 * after it with this suffix ("backup.zip.lock"): a second add of the same
 * archive waits for it. The add engine never takes that file into an
 * archive. */
#define QVN_ARCHIVE_LOCK_SUFFIX ".lock"

/* Skip codes: the low byte of a message 11's value. The bits above it give
 * the detail: for codes 8 and 9 errno (0 when no system call failed; ELOOP
 * for code 9: a folder on the file's way in the destination is a symbolic
 * link, which is never followed) or QVN_READ_CHANGED, one of the
 * QVN_UNSUPPORTED_ values for code 6, one of the QVN_KEPT_ values for code
 * 3, for code 4 QVN_PASSWORD_WRONG or 0 (none was given), 0 otherwise. */
enum {
    QVN_SKIP_NO_MATCH = 1,       /* nothing matched a spec or member */
    QVN_SKIP_NOT_PRESENT = 2,    /* freshen: not present */
    QVN_SKIP_KEPT = 3,           /* up to date, answered No, never-overwrite, a name given twice */
    QVN_SKIP_NO_PASSWORD = 4,    /* no password, or wrong after the tries */
    QVN_SKIP_DAMAGED = 5,        /* damaged and skipped */
    QVN_SKIP_UNSUPPORTED = 6,    /* method, encryption, size beyond 2 GiB - 1, a link */
    QVN_SKIP_UNSAFE_NAME = 7,    /* a name that could leave the destination, or that this host cannot hold */
    QVN_SKIP_CANNOT_READ = 8,
    QVN_SKIP_CANNOT_WRITE = 9
};

/* The detail of skip code 6. */
enum {
    QVN_UNSUPPORTED_METHOD = 1,        /* a compression method the engine does not have */
    QVN_UNSUPPORTED_ENCRYPTION = 2,    /* an encryption the engine does not have */
    QVN_UNSUPPORTED_SIZE = 3,          /* 2 GiB or more */
    QVN_UNSUPPORTED_LINK = 4,          /* a symbolic link */
    QVN_UNSUPPORTED_SPECIAL = 5,       /* a device, pipe or socket */
    QVN_UNSUPPORTED_ARCHIVE_LIMIT = 6, /* with the files before it, an add would pass 2 GiB */
    QVN_UNSUPPORTED_RUN_LIMIT = 7      /* with the entries before it, an extract would pass 2 GiB */
};

/* The detail of skip code 8 for a file that changed (shrank) while it was
 * read: no errno value, which all lie below it. */
enum { QVN_READ_CHANGED = 0x10000 };

/* The detail of skip code 4 when a password was tried and turned away. */
enum { QVN_PASSWORD_WRONG = 1 };

/* The detail of skip code 3. */
enum {
    QVN_KEPT_UP_TO_DATE = 1, /* the file is not newer than the one already there */
    QVN_KEPT_EXISTING = 2,   /* an existing file was not to be replaced */
    QVN_KEPT_DUPLICATE = 3   /* the name was given twice; it is stored once */
};

/* The result of a run entry whose run failed as a whole. */
enum { QVN_RUN_FAILED = -1 };

/* The answers of a callback. */
enum { QVN_CALLBACK_GO_ON = 0, QVN_CALLBACK_STOP = -1 };

typedef struct TZEDCallbackInfo {
    int32_t reserved0;
    void* caller;         /*  4: the caller field of the block, handed back */
    int32_t reserved8;
    int32_t reserved12;
    uint32_t messageCode; /* 16 */
    uint32_t flags;       /* 20: flag word, read or written per message */
    int32_t value;        /* 24: size, count, skip code or password state */
    char text[512];       /* 28: NUL-terminated unless all 512 bytes are used */
} TZEDCallbackInfo;

typedef int32_t(QVN_STDCALL* TZEDCallback)(TZEDCallbackInfo* info);

typedef struct TZipFileSpec {
    const char* fileSpec;   /*  0: name or pattern, relative to baseDir unless absolute */
    int32_t reserved4;
    int32_t reserved8;
    const char* password;   /* 12: this entry's password, or 0 */
    int32_t encrypt;        /* 16: flag: encrypt this entry's files */
    uint16_t recurse;       /* 20: 0xFFFF: walk subfolders too */
    uint16_t reserved22;
    int32_t reserved24[3];
    const char* baseDir;    /* 36: base folder ending in "\", or an empty text */
    int32_t reserved40[16];
} TZipFileSpec;

typedef struct TZipExecParams {
    int32_t reserved0;
    void* caller;                /*   4: handed back in every callback record */
    int32_t version;             /*   8: QVN_ENGINE_BLOCK_VERSION */
    TZEDCallback callback;       /*  12 */
    int32_t reserved16;
    const char* password;        /*  20: or 0 */
    int32_t reserved24;
    int32_t encrypt;             /*  28: flag: encrypt added entries with the password */
    int32_t includeHidden;       /*  32: flag: add hidden files too */
    int32_t reserved36[2];
    int32_t noFolderEntries;     /*  44: flag: add no entries for folders */
    int32_t reserved48[2];
    int32_t quiet;               /*  56: flag: no questions of the engine's own */
    int32_t level;               /*  60: deflate level; 0 stores, 1 fastest to 12 smallest */
    int32_t reserved64[2];
    int32_t junkFolderNames;     /*  72: flag: store names without their folder part */
    uint16_t recurse;            /*  76: 0xFFFF: walk subfolders, matching each pattern in every folder */
    uint16_t reserved78;
    int32_t grow;                /*  80: flag: add into the existing archive */
    int32_t latestTime;          /*  84: flag: give the archive the time of its newest entry */
    int32_t reserved88[2];
    int32_t update;              /*  96: flag: add new files, replace only older entries */
    int32_t freshen;             /* 100: flag: replace only older entries, add nothing new */
    int32_t reserved104[4];
    int32_t specCount;           /* 120 */
    const char* zipFileName;     /* 124 */
    const char* tempDir;         /* 128: folder for temporary data */
    const char* comment;         /* 132: the archive comment, or 0 */
    int32_t reserved136;
    const TZipFileSpec* specs;   /* 140: specCount entries */
    int32_t reserved144[17];
    int32_t check;               /* 212: QVN_ENGINE_BLOCK_CHECK */
} TZipExecParams;

typedef struct TUnzFileSpec {
    const char* fileSpec;        /*  0: member name or wildcard pattern */
    int32_t reserved4[17];
} TUnzFileSpec;

typedef struct TUnzExecParams {
    int32_t reserved0;
    void* caller;                /*   4 */
    int32_t version;             /*   8: QVN_ENGINE_BLOCK_VERSION */
    TZEDCallback callback;       /*  12 */
    int32_t reserved16[2];
    const char* password;        /*  24: or 0 */
    int32_t neverOverwrite;      /*  28: flag: existing files are skipped, no question */
    int32_t testOnly;            /*  32: flag: a test: read, decrypt and inflate every chosen member
                                  *      and check its size, CRC-32 and authentication code, writing
                                  *      nothing; the destination and the overwrite and folder flags
                                  *      are not used, a member that fails is a skip notice (no
                                  *      damaged-file question), the result counts those that pass */
    int32_t reserved36;
    int32_t verifyCrc;           /*  40: flag: check every entry's CRC-32 */
    int32_t reserved44;
    int32_t update;              /*  48: flag: extract missing files; ask about existing ones */
    int32_t freshen;             /*  52: flag: only files present on disk, asking about each */
    int32_t recreateFolders;     /*  56: flag: recreate stored folders under the destination */
    int32_t overwriteAsk;        /*  60: flag: ask about each existing file */
    int32_t specCount;           /*  64 */
    const char* zipFileName;     /*  68 */
    const TUnzFileSpec* specs;   /*  72: specCount entries, or 0 */
    int32_t reserved76[7];
    int32_t passwordTries;       /* 104: password tries per entry */
    const char* extractDir;      /* 108: destination folder */
    int32_t reserved112[8];
    int32_t check;               /* 144: QVN_ENGINE_BLOCK_CHECK */
} TUnzExecParams;

/* Entries exported by ZipDll and UnzDll. */
typedef int32_t(QVN_STDCALL* TZipDllExec)(TZipExecParams* params);
typedef uint32_t(QVN_STDCALL* TGetZipDllVersion)(void);
typedef int32_t(QVN_STDCALL* TUnzDllExec)(TUnzExecParams* params);
typedef uint32_t(QVN_STDCALL* TGetUnzDllVersion)(void);

#ifdef __cplusplus
}
#endif

#if defined(__i386__)
#include <stddef.h>
#ifdef __cplusplus
#define QVN_ABI_ASSERT(c, m) static_assert(c, m)
#else
#define QVN_ABI_ASSERT(c, m) _Static_assert(c, m)
#endif
#define QVN_ABI_AT(type, field, off) QVN_ABI_ASSERT(offsetof(type, field) == (off), #type "." #field " at " #off)
QVN_ABI_ASSERT(sizeof(TZEDCallbackInfo) == 540, "TZEDCallbackInfo size");
QVN_ABI_AT(TZEDCallbackInfo, caller, 4);
QVN_ABI_AT(TZEDCallbackInfo, messageCode, 16);
QVN_ABI_AT(TZEDCallbackInfo, flags, 20);
QVN_ABI_AT(TZEDCallbackInfo, value, 24);
QVN_ABI_AT(TZEDCallbackInfo, text, 28);
QVN_ABI_ASSERT(sizeof(TZipFileSpec) == 104, "TZipFileSpec size");
QVN_ABI_AT(TZipFileSpec, fileSpec, 0);
QVN_ABI_AT(TZipFileSpec, password, 12);
QVN_ABI_AT(TZipFileSpec, encrypt, 16);
QVN_ABI_AT(TZipFileSpec, recurse, 20);
QVN_ABI_AT(TZipFileSpec, baseDir, 36);
QVN_ABI_ASSERT(sizeof(TZipExecParams) == 216, "TZipExecParams size");
QVN_ABI_AT(TZipExecParams, caller, 4);
QVN_ABI_AT(TZipExecParams, version, 8);
QVN_ABI_AT(TZipExecParams, callback, 12);
QVN_ABI_AT(TZipExecParams, password, 20);
QVN_ABI_AT(TZipExecParams, encrypt, 28);
QVN_ABI_AT(TZipExecParams, includeHidden, 32);
QVN_ABI_AT(TZipExecParams, noFolderEntries, 44);
QVN_ABI_AT(TZipExecParams, quiet, 56);
QVN_ABI_AT(TZipExecParams, level, 60);
QVN_ABI_AT(TZipExecParams, junkFolderNames, 72);
QVN_ABI_AT(TZipExecParams, recurse, 76);
QVN_ABI_AT(TZipExecParams, grow, 80);
QVN_ABI_AT(TZipExecParams, latestTime, 84);
QVN_ABI_AT(TZipExecParams, update, 96);
QVN_ABI_AT(TZipExecParams, freshen, 100);
QVN_ABI_AT(TZipExecParams, specCount, 120);
QVN_ABI_AT(TZipExecParams, zipFileName, 124);
QVN_ABI_AT(TZipExecParams, tempDir, 128);
QVN_ABI_AT(TZipExecParams, comment, 132);
QVN_ABI_AT(TZipExecParams, specs, 140);
QVN_ABI_AT(TZipExecParams, check, 212);
QVN_ABI_ASSERT(sizeof(TUnzFileSpec) == 72, "TUnzFileSpec size");
QVN_ABI_AT(TUnzFileSpec, fileSpec, 0);
QVN_ABI_ASSERT(sizeof(TUnzExecParams) == 148, "TUnzExecParams size");
QVN_ABI_AT(TUnzExecParams, caller, 4);
QVN_ABI_AT(TUnzExecParams, version, 8);
QVN_ABI_AT(TUnzExecParams, callback, 12);
QVN_ABI_AT(TUnzExecParams, password, 24);
QVN_ABI_AT(TUnzExecParams, neverOverwrite, 28);
QVN_ABI_AT(TUnzExecParams, testOnly, 32);
QVN_ABI_AT(TUnzExecParams, verifyCrc, 40);
QVN_ABI_AT(TUnzExecParams, update, 48);
QVN_ABI_AT(TUnzExecParams, freshen, 52);
QVN_ABI_AT(TUnzExecParams, recreateFolders, 56);
QVN_ABI_AT(TUnzExecParams, overwriteAsk, 60);
QVN_ABI_AT(TUnzExecParams, specCount, 64);
QVN_ABI_AT(TUnzExecParams, zipFileName, 68);
QVN_ABI_AT(TUnzExecParams, specs, 72);
QVN_ABI_AT(TUnzExecParams, passwordTries, 104);
QVN_ABI_AT(TUnzExecParams, extractDir, 108);
QVN_ABI_AT(TUnzExecParams, check, 144);
#undef QVN_ABI_AT
#endif

#endif /* QVN_ENGINE_ABI_H */
