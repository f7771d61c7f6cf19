// SPDX-License-Identifier: MIT
// Headless Chromium driven through its DevTools protocol over Node's own
// WebSocket (node --experimental-websocket), for the page's test and its
// measurements; no npm package. Chromium is `chromium` on the PATH, or
// $CHROMIUM.
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

export const kTimeoutMs = 30000;

const later = (ms) => new Promise((done) => setTimeout(done, ms));

// Starts Chromium with a new empty profile; returns the browser's session.
export async function startChromium()
{
    const profile = mkdtempSync(join(tmpdir(), 'orbsum-browser-'));
    const runsAsRoot = process.getuid?.() === 0;
    const child =
        spawn(process.env.CHROMIUM ?? 'chromium',
              [
                  '--headless=new', '--remote-debugging-port=0', `--user-data-dir=${profile}`,
                  '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
                  '--disable-component-update', '--disable-sync', '--disable-gpu', '--disable-quic',
                  '--window-size=1200,1000',
                  // Chromium refuses to start as root otherwise
                  ...(runsAsRoot ? ['--no-sandbox'] : []), 'about:blank'
              ],
              {stdio: ['ignore', 'ignore', 'pipe']});
    // Also when the run throws, or its output goes to a pipe that closes.
    process.once('exit', () => child.kill());
    const endpoint = await new Promise((found, failed) => {
        let said = '';
        child.stderr.on('data', (chunk) => {
            said += chunk;
            const match = /DevTools listening on (ws:\/\/\S+)/.exec(said);
            if (match)
                found(match[1]);
        });
        child.on('exit', (status) => failed(new Error(`chromium ended (${status}): ${said}`)));
        setTimeout(() => failed(new Error(`chromium did not start: ${said}`)), kTimeoutMs);
    });
    const socket = new WebSocket(endpoint);
    await new Promise((opened, failed) => {
        socket.onopen = opened;
        socket.onerror = () => failed(new Error(`cannot reach ${endpoint}`));
    });
    return new Browser(child, socket, profile);
}

// The protocol: numbered commands with answers by number, and events.
class Browser {
    constructor(child, socket, profile)
    {
        this.child = child;
        this.socket = socket;
        this.profile = profile;
        this.nextId = 1;
        this.answers = new Map();
        this.listeners = new Set();
        socket.onmessage = ({data}) => this.receive(JSON.parse(data));
    }

    receive(message)
    {
        if (message.id === undefined) {
            for (const listener of [...this.listeners])
                listener(message);
            return;
        }
        const {settle, fail} = this.answers.get(message.id);
        this.answers.delete(message.id);
        if (message.error)
            fail(new Error(`${message.error.message} (${message.error.code})`));
        else
            settle(message.result);
    }

    send(method, params = {}, sessionId = undefined)
    {
        return new Promise((settle, fail) => {
            const id = this.nextId++;
            this.answers.set(id, {settle, fail});
            this.socket.send(JSON.stringify({id, method, params, sessionId}));
        });
    }

    // Calls `listener` with every event's params until it returns true.
    listen(method, sessionId, listener)
    {
        const each = (message) => {
            if (message.method === method && message.sessionId === sessionId &&
                listener(message.params))
                this.listeners.delete(each);
        };
        this.listeners.add(each);
    }

    nextEvent(method, accept = () => true, sessionId = undefined, timeoutMs = kTimeoutMs)
    {
        return new Promise((seen, failed) => {
            const timer = setTimeout(() => failed(new Error(`no ${method} within ${timeoutMs} ms`)),
                                     timeoutMs);
            this.listen(method, sessionId, (params) => {
                if (!accept(params))
                    return false;
                clearTimeout(timer);
                seen(params);
                return true;
            });
        });
    }

    // A new tab; in a browser context of its own (nothing stored shared
    // with other tabs: no cache, no service worker) unless `shared`.
    async newPage({shared = false} = {})
    {
        const browserContextId =
            shared ? undefined : (await this.send('Target.createBrowserContext')).browserContextId;
        const {targetId} =
            await this.send('Target.createTarget', {url: 'about:blank', browserContextId});
        const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
        const page = new Page(this, targetId, sessionId, browserContextId);
        await page.call('Page.enable');
        await page.call('Runtime.enable');
        return page;
    }

    async close()
    {
        // Chromium writes its profile until it has ended: wait for that.
        const ended = new Promise((done) => this.child.once('exit', done));
        await this.send('Browser.close').catch(() => {});
        await Promise.race([ended, later(5000)]);
        this.child.kill();
        this.socket.close();
        rmSync(this.profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
    }
}

class Page {
    constructor(browser, targetId, sessionId, browserContextId)
    {
        this.browser = browser;
        this.targetId = targetId;
        this.sessionId = sessionId;
        this.browserContextId = browserContextId;
    }

    call(method, params) { return this.browser.send(method, params, this.sessionId); }

    nextEvent(method, accept, timeoutMs)
    {
        return this.browser.nextEvent(method, accept, this.sessionId, timeoutMs);
    }

    // The value of a JavaScript expression in the page, promises awaited.
    async valueOf(expression)
    {
        const {result, exceptionDetails} = await this.call(
            'Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true});
        if (exceptionDetails)
            throw new Error(`${expression}: ${
                exceptionDetails.exception?.description ?? exceptionDetails.text}`);
        return result.value;
    }

    // Waits until `expression` is true; one that throws (the page is
    // still loading) counts as false.
    async until(expression, what, timeoutMs = kTimeoutMs)
    {
        const deadline = Date.now() + timeoutMs;
        for (let last = '';; await later(20)) {
            try {
                if (await this.valueOf(expression))
                    return;
            } catch (error) {
                last = ` (${error.message})`;
            }
            if (Date.now() > deadline)
                throw new Error(`the page never got ${what}${last}`);
        }
    }

    // Hands `paths` to the file input matching `selector`, as a pick does.
    async pick(selector, paths)
    {
        const {root} = await this.call('DOM.getDocument');
        const {nodeId} = await this.call('DOM.querySelector', {nodeId: root.nodeId, selector});
        await this.call('DOM.setFileInputFiles', {nodeId, files: paths});
    }

    async screenshot(file)
    {
        const {data} = await this.call('Page.captureScreenshot', {format: 'png'});
        writeFileSync(file, Buffer.from(data, 'base64'));
    }

    close() { return this.browser.send('Target.closeTarget', {targetId: this.targetId}); }
}
