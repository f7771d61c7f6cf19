// SPDX-License-Identifier: MIT
// Just enough of WASI (preview 1) to run orbsum.wasm in a web page, over
// files held in memory: the module opens its input and its output by name
// in a root directory that holds only them, and writes its messages to
// standard output and standard error. Nothing leaves the page.

// The error numbers WASI defines that this layer gives.
const kSuccess = 0;
const kBadDescriptor = 8;
const kInvalid = 28;
const kIsDirectory = 31;
const kNoSuchFile = 44;
const kNotCapable = 76;

// File types, open flags and seek origins of WASI.
const kCharacterDevice = 2;
const kDirectory = 3;
const kRegularFile = 4;
const kCreate = 1;
const kMustBeDirectory = 2;
const kExclusive = 4;
const kTruncate = 8;
const kFromStart = 0;
const kFromCurrent = 1;
const kFromEnd = 2;

// The module called proc_exit: unwinds the module's stack to run().
class Exit {
    constructor(status) { this.status = status; }
}

// A file's bytes, growing as they are written: `length` of `bytes` count.
class MemoryFile {
    constructor(bytes = new Uint8Array(0))
    {
        this.bytes = bytes;
        this.length = bytes.length;
    }

    write(data, at)
    {
        const end = at + data.length;
        if (end > this.bytes.length) {
            const grown = new Uint8Array(Math.max(end, 2 * this.bytes.length, 4096));
            grown.set(this.bytes.subarray(0, this.length));
            this.bytes = grown;
        }
        this.bytes.set(data, at);
        this.length = Math.max(this.length, end);
    }

    content() { return this.bytes.slice(0, this.length); }
}

// Runs `module` (a compiled WebAssembly.Module) with `args` (args[0] its
// name) over `files`, a Map from absolute names ("/catalog.tle") to their
// bytes; names the module creates are added to it. Returns the exit status
// and what the module wrote to its standard output and error.
export function run(module, args, files)
{
    const stored = new Map();
    let nextInode = 1;
    const inodes = new Map();
    for (const [name, bytes] of files)
        stored.set(name, new MemoryFile(bytes));
    const inodeOf = (name) => {
        if (!inodes.has(name))
            inodes.set(name, nextInode++);
        return inodes.get(name);
    };
    const standardOutput = new MemoryFile();
    const standardError = new MemoryFile();

    // fd 0 to 2: the standard streams (input empty); fd 3: the root
    // directory, the one preopened; then the files the module opens.
    const open = new Map([
        [0, {kind: kCharacterDevice, file: new MemoryFile(), position: 0}],
        [1, {kind: kCharacterDevice, file: standardOutput, position: 0}],
        [2, {kind: kCharacterDevice, file: standardError, position: 0}],
        [3, {kind: kDirectory, name: '/'}],
    ]);
    let nextDescriptor = 4;

    let memory = null;
    const view = () => new DataView(memory.buffer);
    const bytesAt = (pointer, length) => new Uint8Array(memory.buffer, pointer, length);
    const encoder = new TextEncoder();
    const decoder = new TextDecoder();
    const encodedArgs = args.map((arg) => encoder.encode(`${arg}\0`));
    // A name relative to the root, as the module hands it over ("." is the
    // root itself), made absolute.
    const nameAt = (pointer, length) => {
        const relative = decoder.decode(bytesAt(pointer, length));
        return relative === '.' || relative === '' ? '/' : `/${relative}`;
    };

    const writeFilestat = (pointer, kind, name, size) => {
        const at = view();
        at.setBigUint64(pointer, 1n, true);  // device
        at.setBigUint64(pointer + 8, BigInt(name === undefined ? 0 : inodeOf(name)), true);
        at.setUint8(pointer + 16, kind);
        at.setBigUint64(pointer + 24, 1n, true);  // links
        at.setBigUint64(pointer + 32, BigInt(size), true);
        for (const time of [40, 48, 56])
            at.setBigUint64(pointer + time, 0n, true);
    };

    // The buffers of an iovec list: {pointer, length} pairs of 32 bits.
    const buffersOf = (list, count) => {
        const at = view();
        const buffers = [];
        for (let i = 0; i < count; ++i)
            buffers.push(
                bytesAt(at.getUint32(list + 8 * i, true), at.getUint32(list + 8 * i + 4, true)));
        return buffers;
    };

    // The open entry of a descriptor that has a file's bytes behind it.
    const withFile = (fd) => {
        const entry = open.get(fd);
        return entry !== undefined && entry.file !== undefined ? entry : null;
    };

    const imports = {
        args_sizes_get(countPointer, sizePointer) {
            view().setUint32(countPointer, encodedArgs.length, true);
            view().setUint32(sizePointer, encodedArgs.reduce((sum, arg) => sum + arg.length, 0),
                             true);
            return kSuccess;
        },
        args_get(argvPointer, bufferPointer) {
            let at = bufferPointer;
            encodedArgs.forEach((arg, i) => {
                view().setUint32(argvPointer + 4 * i, at, true);
                bytesAt(at, arg.length).set(arg);
                at += arg.length;
            });
            return kSuccess;
        },
        fd_prestat_get(fd, pointer) {
            if (fd !== 3)
                return kBadDescriptor;
            view().setUint8(pointer, 0);             // a directory
            view().setUint32(pointer + 4, 1, true);  // its name, "/", one byte long
            return kSuccess;
        },
        fd_prestat_dir_name(fd, pointer, length) {
            if (fd !== 3 || length < 1)
                return kBadDescriptor;
            bytesAt(pointer, 1).set(encoder.encode('/'));
            return kSuccess;
        },
        fd_fdstat_get(fd, pointer) {
            const entry = open.get(fd);
            if (entry === undefined)
                return kBadDescriptor;
            const at = view();
            at.setUint8(pointer, entry.kind);
            at.setUint16(pointer + 2, 0, true);                       // flags
            at.setBigUint64(pointer + 8, 0xffffffffffffffffn, true);  // every right
            at.setBigUint64(pointer + 16, 0xffffffffffffffffn, true);
            return kSuccess;
        },
        fd_fdstat_set_flags(fd) { return open.has(fd) ? kSuccess : kBadDescriptor; },
        fd_filestat_get(fd, pointer) {
            const entry = open.get(fd);
            if (entry === undefined)
                return kBadDescriptor;
            writeFilestat(pointer, entry.kind, entry.name, entry.file ? entry.file.length : 0);
            return kSuccess;
        },
        path_filestat_get(fd, flags, pathPointer, pathLength, pointer) {
            if (fd !== 3)
                return kBadDescriptor;
            const name = nameAt(pathPointer, pathLength);
            if (name === '/') {
                writeFilestat(pointer, kDirectory, name, 0);
                return kSuccess;
            }
            const file = stored.get(name);
            if (file === undefined)
                return kNoSuchFile;
            writeFilestat(pointer, kRegularFile, name, file.length);
            return kSuccess;
        },
        path_open(fd, dirFlags, pathPointer, pathLength, openFlags, rightsBase, rightsInheriting,
                  fdFlags, descriptorPointer) {
            if (fd !== 3)
                return kBadDescriptor;
            const name = nameAt(pathPointer, pathLength);
            if (name === '/' || name.endsWith('/'))
                return (openFlags & (kCreate | kTruncate)) !== 0 ? kIsDirectory : kNotCapable;
            if ((openFlags & kMustBeDirectory) !== 0)
                return kNoSuchFile;
            let file = stored.get(name);
            if (file !== undefined && (openFlags & kExclusive) !== 0)
                return kInvalid;
            if (file === undefined) {
                if ((openFlags & kCreate) === 0)
                    return kNoSuchFile;
                file = new MemoryFile();
                stored.set(name, file);
            } else if ((openFlags & kTruncate) !== 0) {
                file.length = 0;
            }
            const descriptor = nextDescriptor++;
            open.set(descriptor, {kind: kRegularFile, name, file, position: 0});
            view().setUint32(descriptorPointer, descriptor, true);
            return kSuccess;
        },
        fd_read(fd, list, count, readPointer) {
            const entry = withFile(fd);
            if (entry === null)
                return kBadDescriptor;
            let read = 0;
            for (const buffer of buffersOf(list, count)) {
                const chunk = entry.file.bytes.subarray(
                    entry.position, Math.min(entry.file.length, entry.position + buffer.length));
                buffer.set(chunk);
                entry.position += chunk.length;
                read += chunk.length;
                if (chunk.length < buffer.length)
                    break;
            }
            view().setUint32(readPointer, read, true);
            return kSuccess;
        },
        fd_write(fd, list, count, writtenPointer) {
            const entry = withFile(fd);
            if (entry === null)
                return kBadDescriptor;
            let written = 0;
            for (const buffer of buffersOf(list, count)) {
                entry.file.write(buffer, entry.kind === kCharacterDevice ? entry.file.length
                                                                         : entry.position);
                entry.position += buffer.length;
                written += buffer.length;
            }
            view().setUint32(writtenPointer, written, true);
            return kSuccess;
        },
        fd_seek(fd, offset, whence, positionPointer) {
            const entry = withFile(fd);
            if (entry === null)
                return kBadDescriptor;
            const origins = {
                [kFromStart]: 0,
                [kFromCurrent]: entry.position,
                [kFromEnd]: entry.file.length,
            };
            const origin = origins[whence];
            const position = origin === undefined ? -1 : origin + Number(offset);
            if (position < 0)
                return kInvalid;
            entry.position = position;
            view().setBigUint64(positionPointer, BigInt(position), true);
            return kSuccess;
        },
        fd_close(fd) { return open.delete(fd) ? kSuccess : kBadDescriptor; },
        proc_exit(status) { throw new Exit(status); },
    };

    const instance = new WebAssembly.Instance(module, {wasi_snapshot_preview1: imports});
    memory = instance.exports.memory;
    let status = 0;
    try {
        instance.exports._start();
    } catch (thrown) {
        if (!(thrown instanceof Exit))
            throw thrown;
        status = thrown.status;
    }
    const results = new Map();
    for (const [name, file] of stored)
        results.set(name, file.content());
    return {
        status,
        files: results,
        stdout: standardOutput.content(),
        stderr: standardError.content()
    };
}
