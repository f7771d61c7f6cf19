// SPDX-License-Identifier: MIT
// The page in a real browser: headless Chromium loads it from a server on
// 127.0.0.1, each catalog goes in through the page's own file input, and
// the report the page shows and the one it downloads must both equal the
// golden report byte for byte, with the exit status and the message
// shown. Then the server stops, and the page, reloaded, must still run.
// Chromium is driven through its DevTools protocol over Node's WebSocket.
//     node --experimental-websocket tests/browser_test.mjs PAGE_DIR GOLDEN_DIR EXAMPLES_DIR OUT_DIR
// PAGE_DIR is the folder the build puts the page in; screenshots and
// downloads go to OUT_DIR. Chromium is `chromium` on the PATH, or $CHROMIUM.
import {spawn} from 'node:child_process';
import {
    existsSync,
    mkdirSync,
    mkdtempSync,
    readdirSync,
    readFileSync,
    rmSync,
    writeFileSync
} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {basename, extname, join, resolve} from 'node:path';

const [pageDir, goldenDir, examplesDir, outDir] =
    process.argv.slice(2).map((path) => resolve(path));
const kTimeoutMs = 30000;

// The catalogs, with what the page must show for each.
function caseOf(dir, name)
{
    const read = (ending, otherwise) =>
        existsSync(join(dir, name + ending)) ? readFileSync(join(dir, name + ending)) : otherwise;
    return {
        input: join(dir, `${name}.tle`),
        report: read('.rpt'),
        status: Number(read('.status', Buffer.from('0')).toString().trim()),
        message: read('.stderr', Buffer.alloc(0)).toString(),
    };
}
const cases = [
    caseOf(examplesDir, 'catalog'), caseOf(goldenDir, 'mixed-catalog'),
    caseOf(goldenDir, 'zero-mean-motion-second'),  // a floating-point failure in the second record
];

// ------------------------------------------------------------ the server

const kTypes = {
    '.html': 'text/html',
    '.css': 'text/css',
    '.js': 'text/javascript',
    '.wasm': 'application/wasm'
};
const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://localhost').pathname;
    const name = path === '/' ? 'index.html' : basename(path);
    const file = join(pageDir, name);
    if (!existsSync(file)) {
        response.writeHead(404).end();
        return;
    }
    response.writeHead(200, {'content-type': kTypes[extname(name)] ?? 'application/octet-stream'});
    response.end(readFileSync(file));
});
const sockets = new Set();
server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
});
await new Promise((started) => server.listen(0, '127.0.0.1', started));
const pageUrl = `http://127.0.0.1:${server.address().port}/`;

// ------------------------------------------------------------ the browser

const profile = mkdtempSync(join(tmpdir(), 'orbsum-browser-'));
const runsAsRoot = process.getuid?.() === 0;
const browser = spawn(
    process.env.CHROMIUM ?? 'chromium',
    [
        '--headless=new', '--remote-debugging-port=0', `--user-data-dir=${profile}`,
        '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--disable-gpu', '--disable-quic',
        '--window-size=1200,1000',
        ...(runsAsRoot ? ['--no-sandbox'] : []),  // Chromium refuses to start as root otherwise
        'about:blank'
    ],
    {stdio: ['ignore', 'ignore', 'pipe']});
const endpoint = await new Promise((found, failed) => {
    let said = '';
    browser.stderr.on('data', (chunk) => {
        said += chunk;
        const match = /DevTools listening on (ws:\/\/\S+)/.exec(said);
        if (match)
            found(match[1]);
    });
    browser.on('exit', (status) => failed(new Error(`chromium ended (${status}): ${said}`)));
    setTimeout(() => failed(new Error(`chromium did not start: ${said}`)), kTimeoutMs);
});

// The DevTools protocol: numbered commands, answers by number, events.
const socket = new WebSocket(endpoint);
await new Promise((opened, failed) => {
    socket.onopen = opened;
    socket.onerror = () => failed(new Error(`cannot reach ${endpoint}`));
});
let nextId = 1;
const answers = new Map();
const listeners = new Set();
socket.onmessage = ({data}) => {
    const message = JSON.parse(data);
    if (message.id !== undefined) {
        const {settle, fail} = answers.get(message.id);
        answers.delete(message.id);
        if (message.error)
            fail(new Error(`${message.error.message} (${message.error.code})`));
        else
            settle(message.result);
    } else {
        for (const listener of listeners)
            listener(message);
    }
};
const send = (method, params = {}, sessionId = undefined) => new Promise((settle, fail) => {
    const id = nextId++;
    answers.set(id, {settle, fail});
    socket.send(JSON.stringify({id, method, params, sessionId}));
});
const nextEvent = (method, accept = () => true) => new Promise((seen, failed) => {
    const listener = (message) => {
        if (message.method === method && accept(message.params)) {
            listeners.delete(listener);
            seen(message.params);
        }
    };
    listeners.add(listener);
    setTimeout(() => failed(new Error(`no ${method} within ${kTimeoutMs} ms`)), kTimeoutMs);
});

const {targetId} = await send('Target.createTarget', {url: 'about:blank'});
const {sessionId} = await send('Target.attachToTarget', {targetId, flatten: true});
const page = (method, params) => send(method, params, sessionId);
await page('Page.enable');
await page('Runtime.enable');

// The value of a JavaScript expression in the page.
async function valueOf(expression)
{
    const {result, exceptionDetails} =
        await page('Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true});
    if (exceptionDetails)
        throw new Error(`${expression}: ${exceptionDetails.text}`);
    return result.value;
}
async function until(expression, what)
{
    const deadline = Date.now() + kTimeoutMs;
    while (!(await valueOf(expression))) {
        if (Date.now() > deadline)
            throw new Error(`the page never got ${what}`);
        await new Promise((later) => setTimeout(later, 50));
    }
}

const downloads = join(outDir, 'downloads');
rmSync(downloads, {recursive: true, force: true});
mkdirSync(downloads, {recursive: true});
await send('Browser.setDownloadBehavior',
           {behavior: 'allow', downloadPath: downloads, eventsEnabled: true});

// ------------------------------------------------------------ the cases

const failures = [];
function expectSame(what, actual, expected)
{
    if (Buffer.compare(actual, expected) === 0)
        return;
    let at = 0;
    while (at < actual.length && at < expected.length && actual[at] === expected[at])
        ++at;
    failures.push(`${what}: ${actual.length} bytes, ${
        expected.length} expected, first difference at byte ${at}`);
}

async function load()
{
    await page('Page.navigate', {url: pageUrl});
    await until("document.body?.dataset.ready === 'yes'", 'orbsum loaded');
}

async function runCase(test, label)
{
    const runs = await valueOf("Number(document.body.dataset.runs ?? '0')");
    const {root} = await page('DOM.getDocument');
    const {nodeId} = await page('DOM.querySelector', {nodeId: root.nodeId, selector: '#catalog'});
    await page('DOM.setFileInputFiles', {nodeId, files: [test.input]});
    await until(`Number(document.body.dataset.runs ?? '0') > ${runs}`,
                `a report of ${basename(test.input)}`);
    const shown = await valueOf(`({
        text: document.getElementById('report').textContent,
        encoding: document.getElementById('report').dataset.encoding,
        status: document.getElementById('outcome').dataset.status,
        message: document.getElementById('message').textContent,
        name: document.getElementById('download').download })`);
    const name = `${label} ${basename(test.input)}`;
    expectSame(`${name}: the report shown`,
               Buffer.from(shown.text, shown.encoding === 'utf-8' ? 'utf8' : 'latin1'),
               test.report);
    if (Number(shown.status) !== test.status)
        failures.push(`${name}: exit status ${shown.status} shown, ${test.status} expected`);
    if (shown.message !== test.message)
        failures.push(`${name}: message [${shown.message}] shown, [${test.message}] expected`);
    const expectedName = `${basename(test.input, '.tle')}.rpt`;
    if (shown.name !== expectedName)
        failures.push(`${name}: offered as ${shown.name}, ${expectedName} expected`);

    const begun = nextEvent('Browser.downloadWillBegin');
    await valueOf("document.getElementById('download').click()");
    const {guid, suggestedFilename} = await begun;
    await nextEvent('Browser.downloadProgress',
                    (progress) => progress.guid === guid && progress.state === 'completed');
    const saved = join(downloads, suggestedFilename);
    expectSame(`${name}: the report downloaded`, readFileSync(saved), test.report);
    rmSync(saved);
    console.log(
        `${name}: status ${shown.status}, ${test.report.length} bytes shown and downloaded`);
}

async function screenshot(file)
{
    const {data} = await page('Page.captureScreenshot', {format: 'png'});
    writeFileSync(join(outDir, file), Buffer.from(data, 'base64'));
    console.log(`screenshot: ${join(outDir, file)}`);
}

let status = 0;
try {
    await load();
    for (const test of cases) {
        await runCase(test, 'online');
        if (test === cases[0])
            await screenshot('page.png');
    }
    await screenshot('page-failure.png');
    // Offline: the page kept its files; with the server gone it must open
    // and run all the same.
    await until('navigator.serviceWorker?.controller != null', 'its files kept for use offline');
    for (const open of sockets)
        open.destroy();
    await new Promise((closed) => server.close(closed));
    await load();
    await runCase(cases[0], 'offline');
} catch (error) {
    failures.push(error.message);
} finally {
    for (const failure of failures)
        console.log(`FAILED ${failure}`);
    status = failures.length === 0 ? 0 : 1;
    // Chromium writes its profile until it has ended: wait for that.
    const ended = new Promise((done) => browser.once('exit', done));
    await send('Browser.close').catch(() => {});
    await Promise.race([ended, new Promise((late) => setTimeout(late, 5000))]);
    browser.kill();
    socket.close();
    server.close();
    rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
    for (const leftover of readdirSync(downloads))
        rmSync(join(downloads, leftover), {force: true});
}
console.log(status === 0 ? 'browser: every report shown and downloaded as the golden one'
                         : 'browser: FAILED');
process.exit(status);
