// SPDX-License-Identifier: MIT
// Just enough of WASI (preview 1) to run orbsum.wasm in a web worker. The
// module sees one root directory, "/", that holds only the files it is
// given: files to read, which hand over their bytes as the module asks for
// them, and sinks, which take the bytes the module writes, front to back.
// Its standard output and error are sinks too; its standard input is
// empty. Nothing here keeps a file's bytes.

// The error numbers of WASI that this layer gives.
const kSuccess = 0;
const kBadDescriptor = 8;  // EBADF
const kExists = 20;        // EEXIST
const kInvalid = 28;       // EINVAL
const kIsDirectory = 31;   // EISDIR
const kNoSuchFile = 44;    // ENOENT
const kNotDirectory = 54;  // ENOTDIR
const kNotSupported = 58;  // ENOTSUP
const kNotCapable = 76;    // ENOTCAPABLE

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

// Standard input: empty.
const kEmptyInput = {
    size: 0,
    read: () => 0,
};

const kWasi = 'wasi_snapshot_preview1';

// The imports `module` asks for that this layer does not give, as
// "module.name" texts; none for orbsum.wasm of this build. A module that
// asks for one more would fail inside new WebAssembly.Instance, with a
// message that names no import.
export function missingImports(module)
{
    const given = wasiFor({args: [], files: new Map(), stdout: null, stderr: null}).imports;
    return WebAssembly.Module.imports(module)
        .filter(({module: from, name, kind}) =>
                    !(from === kWasi && kind === 'function' && Object.hasOwn(given, name)))
        .map(({module: from, name}) => `${from}.${name}`);
}

// Runs `module` (a compiled WebAssembly.Module) with `args` (args[0] its
// name) and returns its exit status; throws, naming them, when the module
// asks for imports this layer does not give. `files` maps absolute names
// ("/input.tle") to what stands behind them: a file to read,
// {size, read(position, into)}, which copies the bytes from `position` on
// into the Uint8Array `into` and returns how many it copied (fewer at the
// end), or a sink, {size, write(bytes)}, which takes a copy of `bytes` at
// its end. `stdout` and `stderr` are sinks. A file the module opens with
// truncation must still be empty: a sink is written once, front to back.
// What a file or a sink throws (a File that can no longer be read) ends
// the run and comes out of run() as it was thrown.
export function run(module, options)
{
    const missing = missingImports(module);
    if (missing.length > 0)
        throw new Error(
            `orbsum.wasm asks for ${missing.join(', ')}, which this page does not give`);
    const wasi = wasiFor(options);
    const instance = new WebAssembly.Instance(module, {[kWasi]: wasi.imports});
    wasi.attach(instance.exports.memory);
    try {
        instance.exports._start();
    } catch (thrown) {
        if (!(thrown instanceof Exit))
            throw thrown;
        return thrown.status;
    }
    return 0;
}

// The WASI imports for one run, over `files` and the standard streams,
// and `attach(memory)`, which gives them the instance's memory.
function wasiFor({args, files, stdout, stderr})
{
    const inodes = new Map([...files.keys()].map((name, i) => [name, i + 2]));  // the root is 1

    // fd 0 to 2: the standard streams; fd 3: the root directory, the one
    // preopened; then the files the module opens.
    const open = new Map([
        [0, {kind: kCharacterDevice, file: kEmptyInput, position: 0}],
        [1, {kind: kCharacterDevice, file: stdout, position: 0}],
        [2, {kind: kCharacterDevice, file: stderr, position: 0}],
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
        at.setBigUint64(pointer + 8, BigInt(name === '/' ? 1 : inodes.get(name) ?? 0), true);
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

    // The open entry of a descriptor that has a file or a sink behind it.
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
            writeFilestat(pointer, entry.kind, entry.name, entry.file?.size ?? 0);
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
            const file = files.get(name);
            if (file === undefined)
                return kNoSuchFile;
            writeFilestat(pointer, kRegularFile, name, file.size);
            return kSuccess;
        },
        path_open(fd, dirFlags, pathPointer, pathLength, openFlags, rightsBase, rightsInheriting,
                  fdFlags, descriptorPointer) {
            if (fd !== 3)
                return kBadDescriptor;
            const name = nameAt(pathPointer, pathLength);
            if (name === '/' || name.endsWith('/'))
                return (openFlags & (kCreate | kTruncate)) !== 0 ? kIsDirectory : kNotCapable;
            const file = files.get(name);
            if (file === undefined)  // the root holds nothing else, and takes nothing new
                return (openFlags & kCreate) !== 0 ? kNotCapable : kNoSuchFile;
            if ((openFlags & kMustBeDirectory) !== 0)
                return kNotDirectory;
            if ((openFlags & (kCreate | kExclusive)) === (kCreate | kExclusive))
                return kExists;
            if ((openFlags & kTruncate) !== 0 && file.size !== 0)
                return kNotSupported;
            const descriptor = nextDescriptor++;
            open.set(descriptor, {kind: kRegularFile, name, file, position: 0});
            view().setUint32(descriptorPointer, descriptor, true);
            return kSuccess;
        },
        fd_read(fd, list, count, readPointer) {
            const entry = withFile(fd);
            if (entry === null || entry.file.read === undefined)
                return kBadDescriptor;
            let read = 0;
            for (const buffer of buffersOf(list, count)) {
                const copied = entry.file.read(entry.position, buffer);
                entry.position += copied;
                read += copied;
                if (copied < buffer.length)
                    break;
            }
            view().setUint32(readPointer, read, true);
            return kSuccess;
        },
        fd_write(fd, list, count, writtenPointer) {
            const entry = withFile(fd);
            if (entry === null || entry.file.write === undefined)
                return kBadDescriptor;
            const onDevice = entry.kind === kCharacterDevice;  // a stream: no position
            if (!onDevice && entry.position !== entry.file.size)
                return kNotSupported;
            let written = 0;
            for (const buffer of buffersOf(list, count)) {
                entry.file.write(buffer);
                written += buffer.length;
            }
            if (!onDevice)
                entry.position += written;
            view().setUint32(writtenPointer, written, true);
            return kSuccess;
        },
        fd_seek(fd, offset, whence, positionPointer) {
            const entry = withFile(fd);
            if (entry === null)
                return kBadDescriptor;
            const origin = {
                [kFromStart]: 0,
                [kFromCurrent]: entry.position,
                [kFromEnd]: entry.file.size,
            }[whence];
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

    return {imports, attach: (instanceMemory) => { memory = instanceMemory; }};
}
